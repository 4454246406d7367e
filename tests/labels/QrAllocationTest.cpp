// Encoding works in the object's own arrays: no heap allocation while Encode runs.
#include "labels/QrSymbolEncoder.h"

#include <gtest/gtest.h>

// GCC cannot see that these replacements pair malloc with free.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

#include <atomic>
#include <cstdlib>
#include <memory>
#include <new>
#include <string>

namespace {
std::atomic<bool> g_counting{false};
std::atomic<int> g_allocations{0};
}  // namespace

// Replaces the global allocation functions of this test program to count calls.
void* operator new(std::size_t size)
{
    if (g_counting.load())
        g_allocations.fetch_add(1);
    if (void* p = std::malloc(size == 0 ? 1 : size))
        return p;
    throw std::bad_alloc();
}

void* operator new[](std::size_t size)
{
    return operator new(size);
}

void operator delete(void* p) noexcept
{
    std::free(p);
}

void operator delete[](void* p) noexcept
{
    std::free(p);
}

void operator delete(void* p, std::size_t) noexcept
{
    std::free(p);
}

void operator delete[](void* p, std::size_t) noexcept
{
    std::free(p);
}

namespace {

TEST(QrAllocationTest, EncodeAllocatesNothing)
{
    auto encoder = std::make_unique<CQrSymbolEncoder>();
    const std::string texts[] = {
        "HELLO WORLD",
        "http://app.example.net/client/goappurl.php?g_f=136065&q.php?s=abcdefghijklmnop",
        std::string(1500, 'z'),
        std::string(3000, '9'),
    };
    for (const std::string& text : texts) {
        g_allocations = 0;
        g_counting = true;
        const bool ok = encoder->Encode(2, 0, 1, -1, text.data(), static_cast<int>(text.size()));
        g_counting = false;
        EXPECT_TRUE(ok);
        EXPECT_EQ(g_allocations.load(), 0) << text.size();
    }
}

}  // namespace

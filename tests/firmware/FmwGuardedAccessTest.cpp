// The guard around reads of a file mapping: a file cut under the mapping ends the guarded work
// with a result, not the process; every other bus error still ends the process.
#include "firmware/FmwGuardedAccess.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace vx::firmware;

namespace {

// A file of `pages` pages mapped read-only, closed and unmapped at the end.
class MappedFile final {
public:
    explicit MappedFile(size_t pages)
        : m_size(pages * static_cast<size_t>(::sysconf(_SC_PAGESIZE)))
    {
        char path[] = "/tmp/vexmund-guard-XXXXXX";
        m_fd = ::mkstemp(path);
        ::unlink(path);
        if (m_fd < 0 || ::ftruncate(m_fd, static_cast<off_t>(m_size)) != 0)
            return;
        void* base = ::mmap(nullptr, m_size, PROT_READ, MAP_SHARED, m_fd, 0);
        m_bytes = base == MAP_FAILED ? nullptr : static_cast<const uint8_t*>(base);
    }
    ~MappedFile()
    {
        if (m_bytes)
            ::munmap(const_cast<uint8_t*>(m_bytes), m_size);
        if (m_fd >= 0)
            ::close(m_fd);
    }
    MappedFile(const MappedFile&) = delete;
    MappedFile& operator=(const MappedFile&) = delete;

    const uint8_t* bytes() const { return m_bytes; }
    size_t size() const { return m_size; }
    bool cutTo(size_t size) { return ::ftruncate(m_fd, static_cast<off_t>(size)) == 0; }

private:
    size_t m_size;
    int m_fd = -1;
    const uint8_t* m_bytes = nullptr;
};

struct Sum {
    const uint8_t* data;
    size_t size;
    unsigned total = 0;
    size_t touched = 0;
};

void SumBytes(void* context)
{
    Sum& sum = *static_cast<Sum*>(context);
    for (size_t i = 0; i < sum.size; ++i) {
        sum.total += sum.data[i];
        sum.touched = i + 1;
    }
}

// Ended by SIGBUS, or by the handler that was in place before the guard (a sanitizer's reports
// the error and exits with a status of its own); not by one of the statuses of the test's body.
bool EndedByTheBusError(int status)
{
    if (WIFSIGNALED(status))
        return WTERMSIG(status) == SIGBUS;
    return WIFEXITED(status) && WEXITSTATUS(status) != 0 && WEXITSTATUS(status) != 3 && WEXITSTATUS(status) != 4;
}

} // namespace

TEST(FmwGuardedAccess, WorkOverAFileThatHoldsItsBytesRunsToItsEnd)
{
    MappedFile file(4);
    ASSERT_NE(file.bytes(), nullptr);
    Sum sum{file.bytes(), file.size()};
    EXPECT_EQ(RunGuardedAccess(file.bytes(), file.size(), &SumBytes, &sum), GuardedRun::Completed);
    EXPECT_EQ(sum.touched, file.size());
    EXPECT_EQ(sum.total, 0u);
}

// The file loses its last pages after it was mapped: the work stops at the first byte the
// file no longer holds, and the next guarded work (the same thread) is guarded again.
TEST(FmwGuardedAccess, FileCutUnderTheMappingEndsTheWorkAtTheCutAndTheGuardStaysInPlace)
{
    const size_t page = static_cast<size_t>(::sysconf(_SC_PAGESIZE));
    for (const size_t keptPages : {size_t{0}, size_t{1}, size_t{3}}) {
        SCOPED_TRACE(keptPages);
        MappedFile file(4);
        ASSERT_NE(file.bytes(), nullptr);
        ASSERT_TRUE(file.cutTo(keptPages * page));
        Sum sum{file.bytes(), file.size()};
        EXPECT_EQ(RunGuardedAccess(file.bytes(), file.size(), &SumBytes, &sum), GuardedRun::Faulted);
        EXPECT_EQ(sum.touched, keptPages * page);

        Sum kept{file.bytes(), keptPages * page};
        EXPECT_EQ(RunGuardedAccess(file.bytes(), keptPages * page, &SumBytes, &kept), GuardedRun::Completed);
    }
}

// A bus error outside the guarded range is not the guard's: it ends the process as before.
TEST(FmwGuardedAccessDeathTest, BusErrorOutsideTheGuardedRangeStillEndsTheProcess)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const auto touchCutPageOutsideTheGuard = [] {
        MappedFile file(2);
        MappedFile other(1);
        if (!file.bytes() || !other.bytes() || !file.cutTo(0))
            std::exit(3);
        // Installs the guard, then touches a cut page that no guard covers.
        Sum sum{other.bytes(), other.size()};
        if (RunGuardedAccess(other.bytes(), other.size(), &SumBytes, &sum) != GuardedRun::Completed)
            std::exit(4);
        volatile uint8_t byte = file.bytes()[0];
        (void)byte;
        std::exit(0);
    };
    EXPECT_EXIT(touchCutPageOutsideTheGuard(), EndedByTheBusError, "");
}

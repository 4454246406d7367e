#include "platform/NetGuard.h"
#include "platform/NetworkEnvironment.h"

#include <gtest/gtest.h>

using namespace vx::platform;

TEST(NetGuard, ParsesStrictDottedAddresses)
{
    struct Case {
        const char* text;
        bool ok;
        uint32_t value;
    } cases[] = {
        {"192.168.1.3", true, 0xC0A80103}, {"127.0.0.1", true, 0x7F000001}, {"0.0.0.0", true, 0},
        {"256.1.1.1", false, 0}, {"1.2.3", false, 0}, {"1.2.3.4.5", false, 0}, {"1.2.3.4 ", false, 0},
        {"", false, 0}, {"01234.1.1.1", false, 0}, {"a.b.c.d", false, 0},
    };
    for (const Case& c : cases) {
        uint32_t value = 0;
        EXPECT_EQ(ParseIpv4(c.text, value), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(value, c.value) << c.text;
        }
    }
    char buffer[16];
    EXPECT_EQ(FormatIpv4(0xC0A80103, buffer), "192.168.1.3");
}

TEST(NetGuard, LoopbackOnlyRefusesEverythingElse)
{
    const bool before = NetGuardLoopbackOnly();
    SetNetGuardLoopbackOnly(true);
    EXPECT_TRUE(NetGuardAllows("127.0.0.9"));
    EXPECT_FALSE(NetGuardAllows("192.168.1.3"));
    EXPECT_FALSE(NetGuardAllows("255.255.255.255"));
    EXPECT_FALSE(NetGuardAllows("not an address"));

    std::vector<AdapterInfo> adapters;
    ASSERT_TRUE(SystemNetworkSource().adapters(adapters));
    for (const AdapterInfo& adapter : adapters)
        for (const AdapterAddress& address : adapter.addresses) {
            uint32_t value = 0;
            ASSERT_TRUE(ParseIpv4(address.ip, value));
            EXPECT_TRUE(IsLoopbackAddress(value)) << adapter.name << " " << address.ip;
        }
    EXPECT_EQ(SystemNetworkSource().localHostAddress(), "127.0.0.1");

    SetNetGuardLoopbackOnly(false);
    EXPECT_TRUE(NetGuardAllows("192.168.1.3"));
    SetNetGuardLoopbackOnly(before);
}

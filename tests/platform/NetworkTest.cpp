/*
 * Checks the network guard and the adapter listing it filters: strict dotted IPv4 parsing and
 * formatting, which addresses the loopback-only mode lets through, how the environment value is
 * parsed, and how SystemNetworkSource turns a machine's interface entries into adapters.
 * FakeInterfaces supplies a made-up interface list, and GuardState sets the process-wide guard for
 * one scope and puts back the previous setting.
 */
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
    // The guard is process-wide, so the earlier setting is saved here and put back at the end for
    // the tests that follow.
    const bool before = NetGuardLoopbackOnly();
    SetNetGuardLoopbackOnly(true);
    // Under the guard a 127.x address passes, while a private address, the broadcast address and
    // text that does not parse are all refused.
    EXPECT_TRUE(NetGuardAllows("127.0.0.9"));
    EXPECT_FALSE(NetGuardAllows("192.168.1.3"));
    EXPECT_FALSE(NetGuardAllows("255.255.255.255"));
    EXPECT_FALSE(NetGuardAllows("not an address"));

    // With the guard on, even the real system's adapter list holds nothing but loopback addresses.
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

TEST(NetGuard, OnlyLoopbackOrNothingIsAValueAndUnknownValuesKeepTheGuardOn)
{
    struct Case {
        const char* value;
        NetGuardSetting setting;
    } cases[] = {
        {nullptr, NetGuardSetting::Off},
        {"", NetGuardSetting::Off},
        {"loopback", NetGuardSetting::LoopbackOnly},
        {"Loopback", NetGuardSetting::Unknown},
        {"loopback ", NetGuardSetting::Unknown},
        {"off", NetGuardSetting::Unknown},
        {"1", NetGuardSetting::Unknown},
        {"lo", NetGuardSetting::Unknown},
    };
    // Only the exact lowercase "loopback" turns the guard on; unset and empty both mean Off, and
    // any other spelling, including a different case or a trailing space, is Unknown.
    for (const Case& c : cases)
        EXPECT_EQ(ParseNetGuardSetting(c.value), c.setting) << (c.value ? c.value : "(unset)");
    EXPECT_NE(std::string(NetGuardAcceptedValues).find("loopback"), std::string::npos);
}

namespace {

// A made-up machine: its interface list and gateways.
class FakeInterfaces final : public SystemInterfaces {
public:
    // Hands back the configured list and always reports success.
    bool entries(std::vector<InterfaceEntry>& out) override
    {
        out = list;
        return true;
    }
    std::vector<std::string> gateways(const std::string& name) override
    {
        // Only eth0 has a gateway; every other interface gets an empty list.
        return name == "eth0" ? std::vector<std::string>{"192.168.1.1"} : std::vector<std::string>{};
    }
    std::vector<InterfaceEntry> list;
};

// hasIpv4 is set only when an address is given; without one, ip and mask are left as
// default-constructed.
InterfaceEntry entry(const char* name, bool up, bool running, bool loopback, const char* ip = nullptr,
                     const char* mask = "255.255.255.0")
{
    InterfaceEntry e;
    e.name = name;
    e.up = up;
    e.running = running;
    e.loopback = loopback;
    e.hasIpv4 = ip != nullptr;
    if (ip) {
        ParseIpv4(ip, e.ip);
        ParseIpv4(mask, e.mask);
    }
    return e;
}

std::vector<std::string> adapterNames(SystemNetworkSource& source)
{
    std::vector<AdapterInfo> adapters;
    EXPECT_TRUE(source.adapters(adapters));
    std::vector<std::string> names;
    for (const AdapterInfo& adapter : adapters)
        names.push_back(adapter.name);
    return names;
}

// Copying is deleted so that exactly one object restores the saved setting, and the restore runs
// even when a failed ASSERT leaves the scope early.
class GuardState final {
public:
    explicit GuardState(bool on) : m_before(NetGuardLoopbackOnly()) { SetNetGuardLoopbackOnly(on); }
    ~GuardState() { SetNetGuardLoopbackOnly(m_before); }
    GuardState(const GuardState&) = delete;
    GuardState& operator=(const GuardState&) = delete;

private:
    bool m_before;
};

} // namespace

TEST(SystemNetworkSource, ARealPcListsItsWorkingCardsWithoutLoopback)
{
    auto machine = std::make_shared<FakeInterfaces>();
    // Expected outcome: lo is dropped as loopback, eth2 because it is down, wlan0 because it is up
    // without running; the two eth0 entries merge into one adapter whose addresses keep list
    // order; eth3 stays although it has no IPv4 address.
    machine->list = {
        entry("lo", true, true, true, "127.0.0.1", "255.0.0.0"),
        entry("eth0", true, true, false, "192.168.1.20"),
        entry("eth0", true, true, false, "10.0.0.20", "255.0.0.0"),
        entry("eth1", true, true, false, "172.16.0.5", "255.255.0.0"),
        entry("eth2", false, false, false, "192.168.9.9"), // switched off
        entry("wlan0", true, false, false, "192.168.50.2"), // up without a link
        entry("eth3", true, true, false),                  // no IPv4 address
    };
    SystemNetworkSource source(machine);
    {
        const GuardState guard(false);
        EXPECT_EQ(adapterNames(source), (std::vector<std::string>{"eth0", "eth1", "eth3"}));
        std::vector<AdapterInfo> adapters;
        ASSERT_TRUE(source.adapters(adapters));
        ASSERT_EQ(adapters[0].addresses.size(), 2u);
        EXPECT_EQ(adapters[0].addresses[1].ip, "10.0.0.20");
        EXPECT_EQ(adapters[0].addresses[1].mask, "255.0.0.0");
        EXPECT_EQ(adapters[0].gateways, std::vector<std::string>{"192.168.1.1"});
        EXPECT_EQ(adapters[2].addresses[0].ip, "0.0.0.0");
        EXPECT_EQ(adapters[2].gateways, std::vector<std::string>{"0.0.0.0"});
    }
    {
        // Under the guard only loopback exists, as before.
        const GuardState guard(true);
        // With the guard on, the same fake machine yields only its loopback entry.
        EXPECT_EQ(adapterNames(source), std::vector<std::string>{"lo"});
    }
}

// The rule that picks the next address of an address change, and the adapter subnet test.

#include "FixedNetworkSource.h"

#include "batch/AdapterSubnet.h"
#include "settings/NextFreeAddress.h"
#include "discovery/AdapterList.h"
#include "platform/CodePage.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace vx::batch {
namespace {

using vx::settings::AddressAssignSettings;
using vx::settings::NextAddressFound;
using vx::settings::NextAddressMissingArgument;
using vx::settings::NextAddressNoneFree;
using vx::settings::NextFreeAddress;

AddressAssignSettings Settings(int mode, const char* start)
{
    AddressAssignSettings s{};
    s.mode = mode;
    vx::platform::CopyToField(s.startAddress, start);
    return s;
}

std::string Start(const AddressAssignSettings& s) { return std::string(vx::platform::FieldText(s.startAddress)); }

struct Case {
    const char* name;
    int mode;
    const char* start;
    const char* base;
    std::set<std::string> taken;
    // Successive calls: the address handed out and the start address afterwards.
    std::vector<std::pair<const char*, const char*>> steps;
};

class NextFreeAddressCases : public ::testing::TestWithParam<Case> {};

TEST_P(NextFreeAddressCases, HandsOutAddressesAndAdvancesTheStart)
{
    const Case& c = GetParam();
    AddressAssignSettings s = Settings(c.mode, c.start);
    std::set<std::string> taken = c.taken;
    for (const auto& [address, startAfter] : c.steps) {
        SCOPED_TRACE(address);
        std::string result;
        ASSERT_EQ(NextFreeAddress(s, result, c.base, [&](std::string_view a) { return taken.count(std::string(a)) != 0; }),
                  NextAddressFound);
        EXPECT_EQ(result, address);
        EXPECT_EQ(Start(s), startAfter);
        if (c.mode != 2)
            taken.insert(result); // the device now holds it
    }
}

INSTANTIATE_TEST_SUITE_P(
    Modes, NextFreeAddressCases,
    ::testing::Values(
        // The PC's own host number 3 is skipped, .4 and .5 are listed devices.
        Case{"Automatic", 0, "", "192.168.1.3", {"192.168.1.4", "192.168.1.5"},
             {{"192.168.1.6", "192.168.1.7"}, {"192.168.1.7", "192.168.1.8"}}},
        // Mode 0 starts at 3 every time, whatever the start address says.
        Case{"AutomaticIgnoresStart", 0, "192.168.1.200", "192.168.1.100", {}, {{"192.168.1.3", "192.168.1.4"}}},
        // From the start address, past 255 back to 3; the PC (host 100) is on another subnet.
        Case{"StartAddress", 1, "10.0.0.254", "192.168.1.100", {},
             {{"10.0.0.254", "10.0.0.255"}, {"10.0.0.255", "10.0.0.3"}, {"10.0.0.3", "10.0.0.4"}}},
        // The base address's host number is skipped in mode 1 too.
        Case{"StartAddressSkipsBaseHost", 1, "10.0.0.100", "192.168.1.100", {"10.0.0.101"},
             {{"10.0.0.102", "10.0.0.103"}}},
        // A start below 3 (or past 255) begins at 3.
        Case{"StartAddressBelow3BeginsAt3", 1, "10.0.0.1", "10.0.0.50", {}, {{"10.0.0.3", "10.0.0.4"}}},
        // Every device is given the same address; the start address stays.
        Case{"Fixed", 2, "172.16.0.9", "192.168.1.3", {"172.16.0.9"},
             {{"172.16.0.9", "172.16.0.9"}, {"172.16.0.9", "172.16.0.9"}}}),
    [](const ::testing::TestParamInfo<Case>& p) { return std::string(p.param.name); });

TEST(NextFreeAddress, NoHostNumberLeftLeavesTheStartAddress)
{
    AddressAssignSettings s = Settings(0, "192.168.1.77");
    std::string result = "unchanged";
    EXPECT_EQ(NextFreeAddress(s, result, "192.168.1.3", [](std::string_view) { return true; }), NextAddressNoneFree);
    EXPECT_EQ(result, "unchanged");
    EXPECT_EQ(Start(s), "192.168.1.77");

    // Mode 1 near the end: 254 and 255 taken, nothing below the start is tried.
    s = Settings(1, "10.0.0.254");
    EXPECT_EQ(NextFreeAddress(s, result, "10.0.0.3",
                              [](std::string_view a) { return a == "10.0.0.254" || a == "10.0.0.255"; }),
              NextAddressNoneFree);
}

TEST(NextFreeAddress, MissingArguments)
{
    std::string result;
    AddressAssignSettings automatic = Settings(0, "");
    EXPECT_EQ(NextFreeAddress(automatic, result, "", {}), NextAddressMissingArgument);
    AddressAssignSettings start = Settings(1, "");
    EXPECT_EQ(NextFreeAddress(start, result, "192.168.1.3", {}), NextAddressMissingArgument);
    AddressAssignSettings fixed = Settings(2, "");
    EXPECT_EQ(NextFreeAddress(fixed, result, "192.168.1.3", {}), NextAddressMissingArgument);
}

TEST(AdapterSubnet, DeviceOnAnyAddressPrefixOfTheSearchAdapter)
{
    test::FixedNetworkSource source = test::TwoAdapters();
    vx::discovery::AdapterList adapters;
    adapters.EnumerateAdapters(source);
    struct {
        const char* search;
        const char* device;
        int expected;
    } cases[] = {
        {"192.168.1.3", "192.168.1.77", 1},
        {"192.168.1.3", "172.16.5.200", 1}, // the adapter's second address
        {"192.168.1.3", "10.0.0.8", 0},     // another adapter's subnet
        {"10.0.0.3", "10.0.0.8", 1},
        {"10.0.0.3", "10.0.1.8", 0},        // the prefix is the text up to the last "."
        {"8.8.8.8", "192.168.1.77", 0},     // no adapter holds the search address
        {"192.168.1.3", "", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.search) + " / " + c.device);
        EXPECT_EQ(OnAdapterSubnet(adapters, c.search, c.device), c.expected);
    }
}

} // namespace
} // namespace vx::batch

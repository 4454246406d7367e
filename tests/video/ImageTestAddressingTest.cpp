// The image test's address rules: conflicts within one search, addresses outside every adapter
// subnet, and the new address, mask and gateway in the first adapter's subnet.

#include "video/ImageTestAddressing.h"

#include <gtest/gtest.h>

#include <cstring>

namespace vx::video {
namespace {

DevicePtr Record(const char* address)
{
    auto r = std::make_shared<DeviceRecord>();
    SetRecordText(*r, r->ipAddress, address);
    return r;
}

TEST(ImageTestAddressingTest, RecordsSharingAnAddressAreAllInConflict)
{
    const std::vector<DevicePtr> records = {Record("192.168.1.20"), Record("192.168.1.21"), Record("192.168.1.20")};
    EXPECT_TRUE(InAddressConflict(records, 0));
    EXPECT_FALSE(InAddressConflict(records, 1));
    EXPECT_TRUE(InAddressConflict(records, 2));
}

TEST(ImageTestAddressingTest, AnAddressIsOffSubnetWhenNoAdapterSharesItsPrefix)
{
    const std::vector<std::string> adapters = {"192.168.1.3", "10.0.0.3"};
    struct Case {
        const char* address;
        bool off;
    } cases[] = {{"192.168.1.50", false}, {"10.0.0.200", false}, {"172.16.5.9", true}, {"192.168.10.5", true}};
    for (const Case& c : cases)
        EXPECT_EQ(OffAdapterSubnets(c.address, adapters), c.off) << c.address;
}

// The addresses a search cycle saw: its camera records and a recorder at 192.168.1.22 that is
// no record (the search leaves recorders out of the test, not off the network).
void MarkSeen(vx::discovery::SeenAddresses& seen, const std::vector<DevicePtr>& records)
{
    for (const DevicePtr& r : records)
        seen.add(RecordText(*r, r->ipAddress));
    seen.add("192.168.1.22");
}

TEST(ImageTestAddressingTest, NewAddressesComeFromTheFirstAdaptersSubnetSkippingEveryTakenAddress)
{
    struct Case {
        const char* what;
        const char* startAddress;
        const char* mask;
        const char* expectedAddress;
        const char* expectedMask;
    } cases[] = {
        {"start address in the subnet, .20 and .21 and the recorder's .22 taken", "192.168.1.20", "", "192.168.1.23",
         "255.255.255.0"},
        {"no start address: from 3, the adapter's own .3 skipped", "", "255.255.0.0", "192.168.1.4", "255.255.0.0"},
        {"start address of another subnet: its host number, the adapter's prefix", "10.9.9.40", "", "192.168.1.40",
         "255.255.255.0"},
        {"another subnet's host number that is taken in the adapter's subnet", "10.9.9.22", "", "192.168.1.23",
         "255.255.255.0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<DevicePtr> records = {Record("192.168.1.20"), Record("192.168.1.21"), Record("172.16.5.9")};
        vx::discovery::SeenAddresses taken;
    MarkSeen(taken, records);
        vx::settings::AddressAssignSettings settings{};
        std::strncpy(settings.startAddress, c.startAddress, sizeof settings.startAddress - 1);
        std::strncpy(settings.subnetMask, c.mask, sizeof settings.subnetMask - 1);
        ASSERT_TRUE(AssignImageTestAddress(*records[2], settings, "192.168.1.3", taken));
        EXPECT_EQ(settings.mode, 1);
        EXPECT_EQ(RecordText(*records[2], records[2]->ipAddress), c.expectedAddress);
        EXPECT_EQ(RecordText(*records[2], records[2]->subnetMask), c.expectedMask);
        EXPECT_EQ(RecordText(*records[2], records[2]->gateway), "192.168.1.1");
        EXPECT_TRUE(taken.contains(c.expectedAddress)); // handed out: taken for the next record
    }
}

// Two cameras moved in one cycle never get one address, even when the start address is set back
// between them (as a settings reload would).
TEST(ImageTestAddressingTest, AnAddressHandedOutIsTakenForTheRestOfTheCycle)
{
    const std::vector<DevicePtr> records = {Record("172.16.5.9"), Record("172.16.5.10")};
    vx::discovery::SeenAddresses taken;
    MarkSeen(taken, records);
    vx::settings::AddressAssignSettings settings{};
    std::strncpy(settings.startAddress, "192.168.1.30", sizeof settings.startAddress - 1);
    ASSERT_TRUE(AssignImageTestAddress(*records[0], settings, "192.168.1.3", taken));
    std::strncpy(settings.startAddress, "192.168.1.30", sizeof settings.startAddress - 1);
    ASSERT_TRUE(AssignImageTestAddress(*records[1], settings, "192.168.1.3", taken));
    EXPECT_EQ(RecordText(*records[0], records[0]->ipAddress), "192.168.1.30");
    EXPECT_EQ(RecordText(*records[1], records[1]->ipAddress), "192.168.1.31");
}

TEST(ImageTestAddressingTest, WithoutAnAdapterAddressTheRecordKeepsItsAddress)
{
    const std::vector<DevicePtr> records = {Record("172.16.5.9")};
    vx::discovery::SeenAddresses taken;
    MarkSeen(taken, records);
    vx::settings::AddressAssignSettings settings{};
    EXPECT_FALSE(AssignImageTestAddress(*records[0], settings, "", taken));
    EXPECT_EQ(RecordText(*records[0], records[0]->ipAddress), "172.16.5.9");
}

} // namespace
} // namespace vx::video

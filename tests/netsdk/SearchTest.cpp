// Search and address change against the in-process simulator in lab mode.

#include "sdk/netsdk/SearchRecord.h"
#include "platform/NetworkEnvironment.h"
#include "tests/netsdk/LabFixture.h"

#include <cstring>
#include <map>
#include <set>

namespace vx::netsdk::test {
namespace {

// Reads every result of the current search into a vector in index order.
std::vector<SearchRecord> readAll()
{
    std::vector<SearchRecord> records;
    const int count = IP_NET_DVR_GetSearchIPCCount();
    for (int i = 0; i < count; ++i) {
        SearchRecord r;
        // Each record is filled with 0x5A first, so bytes the SDK leaves unwritten stay nonzero
        // and fail the zero checks.
        std::memset(&r, 0x5A, sizeof r);
        EXPECT_EQ(IP_NET_DVR_GetIPCInfoEx(i, &r, sizeof r), 0);
        records.push_back(r);
    }
    return records;
}

// Lab: SN0001 on eth0; SN0002 on eth1; SN0003 on both; SN0004 twice (two MACs, two addresses);
// SN0005 a recorder; SN0006 without cloud ID and with all-network support.
camsim::FleetSpec searchFleet()
{
    // Six numbered cameras, changed as described above, plus a seventh: the twin of SN0004.
    camsim::FleetSpec fleet = NumberedLabFleet(6);
    fleet.cameras[1].adapters = {"eth1"};
    fleet.cameras[1].ip = "10.0.0.12";
    fleet.cameras[2].adapters = {"eth0", "eth1"};
    camsim::CameraSpec twin = NumberedLabCamera(4);
    twin.mac = "00:1A:2B:FF:00:04";
    twin.ip = "192.168.1.99";
    // Pushed last, the twin is camera(6), while the first SN0004 stays camera(3).
    fleet.cameras.push_back(twin);
    fleet.cameras[4].type = "NVR-16";
    fleet.cameras[5].cloudId.clear();
    fleet.cameras[5].allNetSupported = true;
    fleet.cameras[5].allNetEnabled = true;
    return fleet;
}

class SearchTest : public LabTest {};

TEST_F(SearchTest, PeriodBoundToAdapterCollectsItsCamerasWithEveryField)
{
    startLab(searchFleet());
    ASSERT_EQ(searchOn("192.168.1.3", 6), 6); // all but SN0002 (eth1 only)
    // Keyed by serial and MAC, since SN0004 answers twice with two MACs.
    std::map<std::string, SearchRecord> bySerialAndMac;
    for (const SearchRecord& r : readAll())
        bySerialAndMac[std::string(r.serialNumber) + "/" + r.macAddress] = r;
    ASSERT_EQ(bySerialAndMac.size(), 6u);
    EXPECT_FALSE(bySerialAndMac.count("SN0002/00:1A:2B:00:00:02"));

    const SearchRecord& first = bySerialAndMac.at("SN0001/00:1A:2B:00:00:01");
    EXPECT_STREQ(first.deviceType, "IPC");
    EXPECT_STREQ(first.ipAddress, "192.168.1.11");
    EXPECT_STREQ(first.subnetMask, "255.255.255.0");
    EXPECT_STREQ(first.gateway, "192.168.1.1");
    EXPECT_STREQ(first.cloudId, "CID1");
    EXPECT_EQ(first.port, 8000);
    // The marker is 0 here and 0xFF for SN0006, the camera with all-network support.
    EXPECT_EQ(first.allNetMarker, 0);
    // Bytes the SDK does not define are zero, never left-over garbage.
    EXPECT_EQ(first.userName[0], 0);
    EXPECT_EQ(first.reserved3516[0], 0);

    EXPECT_STREQ(bySerialAndMac.at("SN0005/00:1A:2B:00:00:05").deviceType, "NVR-16");
    const SearchRecord& allNet = bySerialAndMac.at("SN0006/00:1A:2B:00:00:06");
    EXPECT_EQ(allNet.allNetMarker, 0xFF);
    EXPECT_EQ(allNet.allNetEnabled, 1);
    EXPECT_STREQ(allNet.cloudId, "");
    // Both cameras with serial SN0004 answer: telling them apart is the tool's business.
    EXPECT_STREQ(bySerialAndMac.at("SN0004/00:1A:2B:FF:00:04").ipAddress, "192.168.1.99");
}

TEST_F(SearchTest, EachStartBeginsANewCountAndAllAdaptersSeeEveryCameraOnce)
{
    startLab(searchFleet());
    ASSERT_EQ(searchOn("192.168.1.3", 6), 6);
    // Stopping ends the period but leaves its results readable.
    IP_NET_DVR_StopSearchIPC();
    EXPECT_EQ(IP_NET_DVR_GetSearchIPCCount(), 6) << "results stay readable after a stop";

    ASSERT_EQ(searchOn("10.0.0.3", 2), 2); // SN0002 and SN0003 (on both adapters)
    std::set<std::string> serials;
    for (const SearchRecord& r : readAll())
        serials.insert(r.serialNumber);
    EXPECT_EQ(serials, (std::set<std::string>{"SN0002", "SN0003"}));

    // SN0003 answers through both adapters with the same description: one result.
    EXPECT_EQ(searchOn(nullptr, 7), 7);
}

// The control channel's offline and online: a camera off the network answers no search and
// drops its session; back on, it is found and takes logins again.
TEST_F(SearchTest, ACameraTakenOffTheNetworkIsNotFoundUntilItIsBack)
{
    startLab(NumberedLabFleet(2));
    const int session = loginTo(1);
    // Control commands answer "ok" on success and an error text otherwise, as the unknown serial
    // at the end shows.
    EXPECT_EQ(sim->control("offline SN0002"), "ok");
    EXPECT_EQ(events.waitStatus(session, {IP_NET_DVR_EVENT_SESSION_LOST}), IP_NET_DVR_EVENT_SESSION_LOST);
    EXPECT_FALSE(camera(1).online);
    ASSERT_EQ(searchOn("192.168.1.3", 1), 1);
    EXPECT_STREQ(readAll()[0].serialNumber, "SN0001");
    // A list line gives the serial, the address and the state.
    EXPECT_NE(sim->control("list").find("SN0002 192.168.1.12 offline"), std::string::npos);

    EXPECT_EQ(sim->control("online SN0002"), "ok");
    EXPECT_EQ(searchOn("192.168.1.3", 2), 2);
    loginTo(1);
    EXPECT_EQ(sim->control("offline SN9999"), "error: no such camera");
}

TEST_F(SearchTest, SearchOnAnAddressOfNoAdapterFindsNothing)
{
    startLab(searchFleet());
    // With expected 0 the first wait ends at once; the extra 100 ms then shows that nothing
    // arrives for an address that belongs to no lab adapter.
    EXPECT_EQ(searchOn("172.16.0.1", 0), 0);
    // Text that is no address, and a null pointer, are refused by the call itself.
    EXPECT_NE(IP_NET_DVR_StartSearchIPCEx("not an address"), 0);
    EXPECT_NE(IP_NET_DVR_StartSearchIPCEx(nullptr), 0);
}

TEST_F(SearchTest, RecordAccessChecksIndexAndBufferSize)
{
    startLab(searchFleet());
    ASSERT_EQ(searchOn("192.168.1.3", 6), 6);
    SearchRecord r;
    // After six results the indices 0 to 5 are valid: -1 and 6 fail, as do a buffer one byte short
    // of the record and a null buffer.
    EXPECT_NE(IP_NET_DVR_GetIPCInfoEx(-1, &r, sizeof r), 0);
    EXPECT_NE(IP_NET_DVR_GetIPCInfoEx(6, &r, sizeof r), 0);
    EXPECT_NE(IP_NET_DVR_GetIPCInfoEx(0, &r, sizeof r - 1), 0);
    EXPECT_NE(IP_NET_DVR_GetIPCInfoEx(0, nullptr, sizeof r), 0);
}

TEST_F(SearchTest, LabDescribesTheVirtualPcToThePlatformLayer)
{
    startLab(searchFleet());
    std::vector<vx::platform::AdapterInfo> adapters;
    ASSERT_TRUE(vx::platform::CurrentNetworkSource()->adapters(adapters));
    ASSERT_EQ(adapters.size(), 2u);
    EXPECT_EQ(adapters[0].description, "Lab adapter 0");
    ASSERT_EQ(adapters[1].addresses.size(), 1u);
    EXPECT_EQ(adapters[1].addresses[0].ip, "10.0.0.3");
    EXPECT_EQ(adapters[1].addresses[0].mask, "255.0.0.0");
    EXPECT_EQ(adapters[1].gateways, std::vector<std::string>{"10.0.0.1"});
    EXPECT_EQ(vx::platform::CurrentNetworkSource()->localHostAddress(), "192.168.1.3");
}

class AddressChangeTest : public LabTest {
protected:
    // Finds a result of the current period by serial and MAC; when none matches, the test is
    // marked failed and an empty record comes back so it carries on.
    SearchRecord found(const std::string& serial, const std::string& mac)
    {
        for (const SearchRecord& r : readAll())
            if (serial == r.serialNumber && mac == r.macAddress)
                return r;
        ADD_FAILURE() << serial << " not found";
        return {};
    }
};

TEST_F(AddressChangeTest, CameraNamedBySerialAndMacTakesNewSettingsWithoutLogin)
{
    startLab(searchFleet());
    ASSERT_EQ(searchOn("192.168.1.3", 6), 6);
    // The twin is chosen by its MAC, since the serial alone cannot tell the two SN0004 cameras
    // apart.
    SearchRecord r = found("SN0004", "00:1A:2B:FF:00:04");
    std::strcpy(r.ipAddress, "192.168.1.150");
    std::strcpy(r.subnetMask, "255.255.0.0");
    std::strcpy(r.gateway, "192.168.1.254");
    // No session is opened: the change goes by the serial and MAC in the record.
    EXPECT_EQ(IP_NET_DVR_ModifyIPCEx(3, &r, sizeof r, 0), 0);

    const camsim::CameraSnapshot changed = camera(6);
    EXPECT_EQ(changed.state.ip, "192.168.1.150");
    EXPECT_EQ(changed.state.mask, "255.255.0.0");
    EXPECT_EQ(changed.state.gateway, "192.168.1.254");
    EXPECT_EQ(camera(3).state.ip, "192.168.1.14") << "the twin with the other MAC keeps its address";

    ASSERT_EQ(searchOn("192.168.1.3", 6), 6);
    // A new search sees the twin at its new address.
    EXPECT_STREQ(found("SN0004", "00:1A:2B:FF:00:04").ipAddress, "192.168.1.150");
}

TEST_F(AddressChangeTest, AllNetworkSwitchIsTakenOnlyBySupportingCameras)
{
    startLab(searchFleet());
    ASSERT_EQ(searchOn("192.168.1.3", 6), 6);
    SearchRecord supporting = found("SN0006", "00:1A:2B:00:00:06");
    supporting.allNetEnabled = 0;
    // SN0006 supports all-network mode, so switching it off is taken.
    EXPECT_EQ(IP_NET_DVR_ModifyIPCEx(0, &supporting, sizeof supporting, 0), 0);
    EXPECT_FALSE(camera(5).state.allNetEnabled);

    SearchRecord plain = found("SN0001", "00:1A:2B:00:00:01");
    plain.allNetEnabled = 1;
    // SN0001 has no all-network support, so asking it to enable the mode is refused.
    EXPECT_EQ(IP_NET_DVR_ModifyIPCEx(0, &plain, sizeof plain, 0), IP_NET_DVR_ERR_REFUSED);
}

TEST_F(AddressChangeTest, ImpossibleSettingsAndUnknownCamerasFail)
{
    startLab(searchFleet());
    ASSERT_EQ(searchOn("192.168.1.3", 6), 6);
    struct Case {
        const char* what;
        const char* ip;
        const char* mask;
        int expected;
    } cases[] = {
        {"bad address", "192.168.1.300", "255.255.255.0", IP_NET_DVR_ERR_REFUSED},
        {"holey mask", "192.168.1.50", "255.0.255.0", IP_NET_DVR_ERR_REFUSED},
        {"address text too long for the wire", "192.168.001.0050", "255.255.255.0", IP_NET_DVR_ERR_BAD_ARGUMENT},
    };
    for (const Case& c : cases) {
        // Each case starts from a fresh copy of the found record, so one case's text cannot carry
        // over into the next.
        SearchRecord r = found("SN0001", "00:1A:2B:00:00:01");
        std::strcpy(r.ipAddress, c.ip);
        std::strcpy(r.subnetMask, c.mask);
        // The address text too long for the wire fails as a bad argument, while the other two are
        // refused.
        EXPECT_EQ(IP_NET_DVR_ModifyIPCEx(0, &r, sizeof r, 0), c.expected) << c.what;
    }
    // None of the three cases changed the camera's address.
    EXPECT_EQ(camera(0).state.ip, "192.168.1.11");

    SearchRecord stranger = found("SN0001", "00:1A:2B:00:00:01");
    // A MAC that no camera in the fleet has, so nothing answers the change.
    std::strcpy(stranger.macAddress, "00:00:00:00:00:00");
    EXPECT_EQ(IP_NET_DVR_ModifyIPCEx(0, &stranger, sizeof stranger, 0), IP_NET_DVR_ERR_NO_ANSWER);
    // The same record given with a size of 100 instead of its own size also fails.
    EXPECT_NE(IP_NET_DVR_ModifyIPCEx(0, &stranger, 100, 0), 0);
}

} // namespace
} // namespace vx::netsdk::test

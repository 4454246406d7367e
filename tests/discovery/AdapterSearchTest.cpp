// Adapters, the address table, the search timer and the adapter rotation, without a network.

#include "access/HeadlessWindowPort.h"
#include "access/WindowState.h"
#include "discovery/AdapterList.h"
#include "discovery/DiscoveryCore.h"
#include "discovery/ModifyIpMap.h"
#include "platform/CodePage.h"
#include "platform/NetworkEnvironment.h"
#include "resources/StringIds.h"
#include "resources/StringTables.h"
#include "support/CoreLab.h"

#include <string>
#include <vector>

namespace vx::discovery::test {
using namespace vx::test;
namespace {

using vx::platform::AdapterInfo;

// Stands in for the platform's network source: every read hands back `list`, and `readable`
// decides whether the read reports success, so a test can drive the failed-read path without a
// real adapter.
class FakeNetwork final : public vx::platform::NetworkSource {
public:
    bool adapters(std::vector<AdapterInfo>& out) override
    {
        // The list is copied into `out` even when `readable` is false, so a caller has to go by
        // the return value, not by what `out` now holds.
        out = list;
        return readable;
    }
    std::string localHostAddress() override { return {}; }

    std::vector<AdapterInfo> list;
    bool readable = true;
};

AdapterInfo Adapter(const std::string& description, std::vector<std::string> ips, std::string gateway = "10.0.0.1")
{
    AdapterInfo a;
    a.name = description;
    a.description = description;
    for (const std::string& ip : ips)
        a.addresses.push_back({ip, "255.255.255.0"});
    // Only the first gateway turns up in an entry's gateway field, as the first test checks with
    // 10.0.0.1.
    a.gateways = {gateway, "10.9.9.9"};
    return a;
}

// Copies only the first `addressCount` strings of the slot, so the unused fixed-size places in it
// never take part in a comparison.
std::vector<std::string> SlotAddresses(const AdapterSlot& slot)
{
    std::vector<std::string> out;
    for (int i = 0; i < slot.addressCount; ++i)
        out.emplace_back(slot.addresses[i]);
    return out;
}

TEST(AdapterListTest, EntriesTakeTheLastAddressAndTheTableKeepsEveryUsableOne)
{
    FakeNetwork net;
    net.list = {Adapter("A", {"192.168.1.10", "10.0.0.5"}), Adapter("unplugged", {"0.0.0.0"}),
                Adapter("B", {"0.0.0.0", "172.16.0.2"}), Adapter("no address", {})};
    AdapterList adapters;
    adapters.EnumerateAdapters(net);

    ASSERT_EQ(adapters.size(), 2);
    EXPECT_EQ(adapters.address(0), "10.0.0.5");
    EXPECT_STREQ(adapters.entries()[0].description, "A");
    EXPECT_STREQ(adapters.entries()[0].gateway, "10.0.0.1");
    EXPECT_STREQ(adapters.entries()[0].mask, "255.255.255.0");
    EXPECT_EQ(adapters.address(1), "172.16.0.2");
    // The unplugged adapter's slot went to the next usable one.
    EXPECT_STREQ(adapters.addressTable()[0].description, "A");
    EXPECT_EQ(SlotAddresses(adapters.addressTable()[0]), (std::vector<std::string>{"192.168.1.10", "10.0.0.5"}));
    EXPECT_STREQ(adapters.addressTable()[1].description, "B");
    EXPECT_EQ(SlotAddresses(adapters.addressTable()[1]), (std::vector<std::string>{"172.16.0.2"}));
    // Slots after the last usable adapter stay blank.
    EXPECT_STREQ(adapters.addressTable()[2].description, "");
    EXPECT_EQ(adapters.findSlotWithAddress("192.168.1.10"), 0);
    EXPECT_EQ(adapters.findSlotWithAddress("172.16.0.2"), 1);
    EXPECT_EQ(adapters.findSlotWithAddress("0.0.0.0"), -1);
    // Each entry is shown as "[ address ] [ description ]", in the same order as the entries.
    EXPECT_EQ(adapters.adapterItems(), (std::vector<std::string>{"[ 10.0.0.5 ] [ A ]", "[ 172.16.0.2 ] [ B ]"}));
}

TEST(AdapterListTest, AnAdapterWhoseLastAddressIsEmptyLeavesNothingInTheTable)
{
    FakeNetwork net;
    net.list = {Adapter("half", {"10.1.1.1", "0.0.0.0"})};
    AdapterList adapters;
    adapters.EnumerateAdapters(net);
    EXPECT_TRUE(adapters.empty());
    EXPECT_STREQ(adapters.addressTable()[0].description, "");
    EXPECT_EQ(adapters.addressTable()[0].addressCount, 0);
}

TEST(AdapterListTest, MoreAdaptersAndAddressesThanTheTableHoldsAreLeftOutOfIt)
{
    FakeNetwork net;
    // Twenty-two adapters, each with one address; adapter 0 is then replaced by one with 40
    // addresses.
    for (int i = 0; i < 22; ++i)
        net.list.push_back(Adapter("nic" + std::to_string(i), {"10.0." + std::to_string(i) + ".1"}));
    std::vector<std::string> many;
    for (int i = 0; i < 40; ++i)
        many.push_back("172.16.0." + std::to_string(i + 1));
    net.list[0] = Adapter("many", many);
    AdapterList adapters;
    adapters.EnumerateAdapters(net);

    EXPECT_EQ(adapters.size(), 22); // every usable adapter can still be searched on
    // The entry still takes the 40th address, even though the slot cannot hold it.
    EXPECT_EQ(adapters.address(0), "172.16.0.40");
    // The slot is cut at `MaxAddresses` and keeps the addresses in order from the first, so index
    // 31 holds the 32nd one, 172.16.0.32.
    EXPECT_EQ(adapters.addressTable()[0].addressCount, AdapterSlot::MaxAddresses);
    EXPECT_STREQ(adapters.addressTable()[0].addresses[31], "172.16.0.32");
    EXPECT_STREQ(adapters.addressTable()[19].description, "nic19");
    EXPECT_EQ(adapters.findSlotWithAddress("10.0.21.1"), -1);
}

TEST(AdapterListTest, AnUnreadableSourceKeepsThePreviousListAndZeroesTheTable)
{
    FakeNetwork net;
    net.list = {Adapter("A", {"10.0.0.5"})};
    AdapterList adapters;
    adapters.EnumerateAdapters(net);
    net.readable = false;
    adapters.EnumerateAdapters(net);
    // The failed read leaves the previous entry list of one adapter in place, but the address
    // table is blanked.
    EXPECT_EQ(adapters.size(), 1);
    EXPECT_STREQ(adapters.addressTable()[0].description, "");
}

TEST(ModifyIpMapTest, EntriesAreFoundBySerialNumber)
{
    ModifyIpMap map;
    _MODIFYIP entry{};
    vx::platform::CopyToField(entry.serialNumber, "SN0001");
    vx::platform::CopyToField(entry.oldAddress, "192.168.1.10");
    vx::platform::CopyToField(entry.newAddress, "192.168.1.50");
    entry.row = 3;
    map.set(entry);
    vx::platform::CopyToField(entry.newAddress, "192.168.1.51");
    // A second `set` with the same serial number overwrites the first, so the count stays at one
    // for SN0001.
    map.set(entry); // replaces
    // The copy carries over the replaced new address and row 3; only its serial number is changed.
    _MODIFYIP other = entry;
    vx::platform::CopyToField(other.serialNumber, "SN0002");
    map.set(other);

    EXPECT_EQ(map.size(), 2u);
    const auto found = map.find("SN0001");
    ASSERT_TRUE(found);
    EXPECT_STREQ(found->newAddress, "192.168.1.51");
    EXPECT_EQ(found->row, 3);
    EXPECT_FALSE(map.find("SN0003"));
    // `remove` reports true only when a key was actually present, so the second call gives false.
    EXPECT_TRUE(map.remove("SN0002"));
    EXPECT_FALSE(map.remove("SN0002"));
    map.clear();
    EXPECT_EQ(map.size(), 0u);
    // A key is cut to 32 characters; here 40 characters become 32.
    EXPECT_EQ(ModifyIpMap::KeyOf(std::string(40, 'X')).size(), 32u);
}

class SearchRotationTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The fake network source is installed before DeviceAccess and DiscoveryCore are built, so
        // the core reads adapters from it.
        EnsureCoreApp();
        network = std::make_shared<FakeNetwork>();
        vx::platform::SetNetworkSource(network);
        access = std::make_unique<vx::access::DeviceAccess>(port, state);
        core = std::make_unique<DiscoveryCore>(*access);
        // Row updates that the headless port receives are passed to the core, which is looked up
        // when each update arrives.
        port.rowUpdateHandler = [this](const vx::access::RowUpdate& u) { core->ApplyRowUpdate(u); };
    }
    void TearDown() override
    {
        // Teardown runs in the reverse order of construction and then removes the fake source
        // again, so the next test starts without it.
        core.reset();
        access.reset();
        vx::platform::SetNetworkSource(nullptr);
    }

    std::shared_ptr<FakeNetwork> network;
    vx::access::HeadlessWindowPort port;
    vx::access::WindowState state;
    std::unique_ptr<vx::access::DeviceAccess> access;
    std::unique_ptr<DiscoveryCore> core;
};

TEST_F(SearchRotationTest, AllAdaptersAreSearchedInTurnWithTheLastOneTwice)
{
    network->list = {Adapter("A", {"10.0.0.1"}), Adapter("B", {"10.0.0.2"}), Adapter("C", {"10.0.0.3"})};
    core->setSearchTimeSeconds(120); // no tick below ends the search
    ASSERT_TRUE(core->startFirstSearch());
    // Three adapters give four choices, because an "all adapters" entry comes first.
    EXPECT_EQ(port.adapterChoices.size(), 4);
    EXPECT_EQ(port.adapterChoices.at(0), vx::res::LoadText(ids::AllAdapters));
    EXPECT_EQ(port.adapterChoices.at(2), QStringLiteral("[ 10.0.0.2 ] [ B ]"));
    // A started search marks the window busy and flags the search login.
    EXPECT_EQ(state.busy.load(), 1);
    EXPECT_EQ(state.searchLogin.load(), 1);
    EXPECT_EQ(port.searchStatus, vx::res::LoadText(ids::SearchingDevices));

    // The address is recorded once before any tick and once after each of the 8 ticks, which gives
    // nine search periods.
    std::vector<std::string> periods{core->search().state().searchAddress};
    for (int tick = 0; tick < 8; ++tick) {
        core->search().SearchTick();
        periods.push_back(core->search().state().searchAddress);
    }
    // The rotation runs A, B, C, C: the last adapter takes two periods, so each cycle is four
    // ticks long.
    EXPECT_EQ(periods, (std::vector<std::string>{"10.0.0.1", "10.0.0.2", "10.0.0.3", "10.0.0.3", "10.0.0.1",
                                                 "10.0.0.2", "10.0.0.3", "10.0.0.3", "10.0.0.1"}));
}

TEST_F(SearchRotationTest, ChosenAdapterThatIsGoneKeepsThePreviousSearchAddress)
{
    network->list = {Adapter("A", {"10.0.0.1"}), Adapter("B", {"10.0.0.2"})};
    core->setSearchTimeSeconds(120);
    ASSERT_TRUE(core->startFirstSearch());
    core->search().abandon();
    port.adapterChoices << QStringLiteral("[ 10.0.0.9 ] [ gone ]");
    // The choices are "all adapters", A and B, followed by the added choice, so index 2 is B at
    // 10.0.0.2.
    port.selectedAdapter = 2;
    core->StartDeviceSearch();
    EXPECT_EQ(core->search().state().searchAddress, "10.0.0.2");
    // The added choice names an adapter that is not in the list, so the search keeps the address
    // it already had.
    port.selectedAdapter = 3;
    core->StartDeviceSearch();
    EXPECT_EQ(core->search().state().searchAddress, "10.0.0.2");
    // A specific adapter is used for every period.
    core->search().SearchTick();
    EXPECT_EQ(core->search().state().searchAddress, "10.0.0.2");
}

TEST_F(SearchRotationTest, WithoutAdaptersTheSearchReportsItAndGivesTheControlsBack)
{
    // Without adapters the first search does not start and the busy flag stays clear.
    EXPECT_FALSE(core->startFirstSearch());
    EXPECT_EQ(state.busy.load(), 0);
    core->StartDeviceSearch();
    // A search started from the button sets busy at once, shows a single no-adapter prompt, and
    // clears busy later through the event loop, which is why the test waits up to 5000 ms.
    EXPECT_EQ(state.busy.load(), 1);
    ASSERT_EQ(port.recordedPrompts.messages.size(), 1u);
    EXPECT_EQ(port.recordedPrompts.messages.front(), vx::res::LoadText(ids::NoValidAdapter));
    ASSERT_TRUE(RunUntil([&] { return state.busy.load() == 0; }, 5000));
    EXPECT_TRUE(port.commandControlsEnabled);
    EXPECT_FALSE(core->search().running());
}

TEST(SearchTimerTest, IntervalFollowsTheSearchTime)
{
    EnsureCoreApp();
    vx::access::HeadlessWindowPort port;
    vx::access::WindowState state;
    vx::access::DeviceAccess access(port, state);
    DiscoveryCore core(access);
    const struct {
        int seconds;
        int interval;
    } cases[] = {{5, 2000}, {120, 13500}, {60, 7500}, {1, 2000}, {500, 13500}};
    for (const auto& c : cases) {
        core.setSearchTimeSeconds(c.seconds);
        EXPECT_EQ(core.search().timerIntervalMs(), c.interval) << c.seconds;
    }
}

} // namespace
} // namespace vx::discovery::test

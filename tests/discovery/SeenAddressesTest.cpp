// The set of addresses in use: what enters it and what is no address at all.

#include "discovery/AdapterList.h"
#include "discovery/SeenAddresses.h"
#include "platform/CodePage.h"
#include "sdk/netsdk/SearchRecord.h"

#include <gtest/gtest.h>

namespace vx::discovery {
namespace {

class ListedAdapters final : public vx::platform::NetworkSource {
public:
    bool adapters(std::vector<vx::platform::AdapterInfo>& out) override
    {
        out = {
            {"eth0", "LAN", {{"192.168.1.3", "255.255.255.0"}, {"172.16.5.9", "255.255.0.0"}}, {"192.168.1.1"}},
            {"eth1", "Lab", {{"10.0.0.3", "255.0.0.0"}}, {"10.0.0.1"}},
            {"eth2", "Unplugged", {{"0.0.0.0", "0.0.0.0"}}, {}},
        };
        return true;
    }
    std::string localHostAddress() override { return "192.168.1.3"; }
};

TEST(SeenAddressesTest, AnswersAndThePcsOwnAddressesAreTakenAndNothingElse)
{
    SeenAddresses seen;
    SearchRecord answer{};
    vx::platform::CopyToField(answer.deviceType, "NVR");
    vx::platform::CopyToField(answer.ipAddress, "192.168.1.40");
    seen.addAnswer(answer);
    AdapterList adapters;
    ListedAdapters source;
    adapters.EnumerateAdapters(source);
    seen.addOwnAddresses(adapters);

    const struct {
        const char* address;
        bool taken;
    } cases[] = {
        {"192.168.1.40", true}, // the recorder's answer
        {"192.168.1.3", true},  // an adapter's first address
        {"172.16.5.9", true},   // its second address
        {"10.0.0.3", true},
        {"192.168.1.1", true}, // the adapters' gateways
        {"10.0.0.1", true},
        {"192.168.1.41", false},
        {"0.0.0.0", false}, // an adapter without an address has none
        {"", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(seen.contains(c.address), c.taken) << c.address;
    EXPECT_EQ(seen.size(), 6u);

    seen.clear();
    EXPECT_FALSE(seen.contains("192.168.1.40"));
    EXPECT_EQ(seen.size(), 0u);
}

} // namespace
} // namespace vx::discovery

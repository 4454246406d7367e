// The station mode on a real line: cameras already on the bench at start-up can be left alone,
// a finished camera unplugged while the next one's address is being changed does not fail that
// one, and cameras plugged in together at one address are read once they have addresses of
// their own, so no record line lacks their firmware.

#include <gtest/gtest.h>

#include <regex>
#include <set>

#include "StationRunnerFixture.h"

namespace {

bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// A field of a JSON record line ("" when absent or null).
std::string Field(const std::string& line, const std::string& name)
{
    std::smatch value;
    return std::regex_search(line, value, std::regex("\"" + name + "\":\"([^\"]*)\"")) ? value[1].str() : std::string();
}

int Counter(const std::string& state, const std::string& name)
{
    const size_t at = state.find("\n" + name + "=");
    return at == std::string::npos ? -1 : std::stoi(state.substr(at + name.size() + 2));
}

TEST_F(StationRunnerTest, SkipPresentLeavesTheCamerasOfTheStartAlone)
{
    ASSERT_EQ(control("offline ST3"), "ok");
    const std::string record = path("station.jsonl"), output = path("station.out");
    const pid_t runner = startWatch("--skip-present --chain reboot --json --record " + record, output);
    ASSERT_GT(runner, 0);
    ASSERT_TRUE(waitFor([&] { return Has(read(output), "left alone"); })) << read(output);
    ASSERT_EQ(control("online ST3"), "ok");
    EXPECT_TRUE(waitFor([&] { return lines(record).size() >= 1; })) << read(output);
    EXPECT_EQ(stopWatch(runner), 0) << read(output);

    const std::vector<std::string> all = lines(record);
    ASSERT_EQ(all.size(), 1u) << read(output);
    EXPECT_EQ(Field(all[0], "serial"), "ST3");
    EXPECT_EQ(Field(all[0], "outcome"), "success");
    EXPECT_TRUE(Has(read(output), "2 camera(s) already on the bench left alone")) << read(output);
    EXPECT_EQ(Counter(control("state ST1"), "reboots"), 0);
    EXPECT_EQ(Counter(control("state ST2"), "reboots"), 0);
    EXPECT_EQ(Counter(control("state ST3"), "reboots"), 1);
    // The count says what the station saw and did, once per change.
    EXPECT_TRUE(Has(read(output), "{\"done\":1,\"event\":\"count\",\"failed\":0,\"seen\":3}")) << read(output);
}

// The first camera is done and unplugged while the second one's change waits for its
// verification: the second is found at its new address and succeeds, with no time-out question
// (answered "keep waiting" here, a verification that waited for the first camera would wait for
// ever).
TEST_F(StationRunnerTest, AFinishedCameraLeavingDoesNotFailTheNextCamerasAddressChange)
{
    for (const char* camera : {"ST1", "ST2", "ST3"})
        ASSERT_EQ(control(std::string("offline ") + camera), "ok");
    const std::string record = path("station.jsonl"), output = path("station.out");
    const pid_t runner = startWatch("--chain set-ip --on-timeout wait --json --record " + record, output);
    ASSERT_GT(runner, 0);
    ASSERT_EQ(control("online ST1"), "ok");
    ASSERT_TRUE(waitFor([&] { return lines(record).size() >= 1; })) << read(output);
    ASSERT_EQ(control("online ST3"), "ok");
    // ST3 has taken its new address; the verification search starts a moment later.
    ASSERT_TRUE(waitFor([&] { return Counter(control("state ST3"), "address-changes") == 1; })) << read(output);
    ASSERT_EQ(control("offline ST1"), "ok");
    EXPECT_TRUE(waitFor([&] { return lines(record).size() >= 2; })) << read(output);
    EXPECT_EQ(stopWatch(runner), 0) << read(output);

    const std::vector<std::string> all = lines(record);
    ASSERT_EQ(all.size(), 2u) << read(output);
    EXPECT_EQ(Field(all[1], "serial"), "ST3");
    EXPECT_EQ(Field(all[1], "outcome"), "success") << all[1];
    EXPECT_TRUE(Has(all[1], "\"verified\":true")) << all[1];
    EXPECT_TRUE(Has(control("state ST3"), "\nip=" + Field(all[1], "address_after") + "\n")) << all[1];
    EXPECT_FALSE(Has(read(output), "\"event\":\"question\"")) << read(output);
}

class StationConflictTest : public StationRunnerTest {
protected:
    int cameraCount() const override { return 4; } // ST4 shares ST3's address
};

// Two cameras plugged in together at one address: the address change gives each its own, and
// then each is logged in and read, so both lines carry the firmware and the camera's own.
TEST_F(StationConflictTest, CamerasInConflictAtFirstSightAreReadOnceApart)
{
    for (const char* camera : {"ST1", "ST2", "ST3", "ST4"})
        ASSERT_EQ(control(std::string("offline ") + camera), "ok");
    const std::string record = path("station.jsonl"), output = path("station.out");
    const pid_t runner = startWatch("--chain set-ip --record " + record, output);
    ASSERT_GT(runner, 0);
    ASSERT_EQ(control("online ST3"), "ok");
    ASSERT_EQ(control("online ST4"), "ok");
    EXPECT_TRUE(waitFor([&] { return lines(record).size() >= 2; })) << read(output);
    EXPECT_EQ(stopWatch(runner), 0) << read(output);

    const std::vector<std::string> all = lines(record);
    ASSERT_EQ(all.size(), 2u) << read(output);
    std::set<std::string> addresses;
    for (const std::string& line : all) {
        SCOPED_TRACE(line);
        EXPECT_EQ(Field(line, "outcome"), "success");
        EXPECT_EQ(Field(line, "address_before"), "10.40.0.103");
        EXPECT_EQ(Field(line, "firmware_before"), "V5.6.2.20240110");
        EXPECT_EQ(Field(line, "firmware_after"), "V5.6.2.20240110");
        EXPECT_TRUE(Has(control("state " + Field(line, "serial")), "\nip=" + Field(line, "address_after") + "\n"));
        addresses.insert(Field(line, "address_after"));
    }
    EXPECT_EQ(addresses.size(), 2u);
}

} // namespace

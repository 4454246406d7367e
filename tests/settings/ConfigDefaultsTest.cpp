// The values a fresh installation stores, read back at their file offsets so that a field
// placed at the wrong offset shows as well as a wrong value.
#include "settings/ConfigDefaults.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>

namespace vx::settings {
namespace {

constexpr size_t kBlockOffset = 56;

int32_t intAt(const ConfigSettings& s, size_t fileOffset)
{
    int32_t v;
    std::memcpy(&v, reinterpret_cast<const char*>(&s) + fileOffset - kBlockOffset, 4);
    return v;
}

TEST(ConfigDefaultsTest, FreshBlockHoldsTheCreationValuesAndZerosElsewhere)
{
    const std::map<size_t, int32_t> expected = {
        {828, 4},      // format time-out entry
        {11952, 1460}, // PPTP MTU
        {14528, 1},    // overlay: show the weekday
        {14820, 19},   // main stream 20 frames per second
        {14828, 11},   // sub stream resolution D1
        {14844, 24},   // sub stream 25 frames per second
        {14880, 1},    // private data disabled
        {15036, 3},    // motion grid 3X3
    };
    ConfigSettings s;
    std::memset(&s, 0xA5, sizeof s);
    ApplyDefaultSettings(s);

    for (const auto& [offset, value] : expected)
        EXPECT_EQ(intAt(s, offset), value) << "file offset " << offset;
    const auto* bytes = reinterpret_cast<const uint8_t*>(&s);
    for (size_t i = 0; i < sizeof s; i += 4) {
        if (expected.count(i + kBlockOffset) == 0) {
            ASSERT_EQ(intAt(s, i + kBlockOffset), 0) << "file offset " << i + kBlockOffset;
        }
    }
    // Pages that show a start choice without storing it leave their fields zero.
    EXPECT_EQ(s.clock.timeZone, 0);
    EXPECT_EQ(s.maintain.Day, 0);
    EXPECT_EQ(s.hardware.LightMode, 0);
    EXPECT_EQ(bytes[sizeof s - 1], 0);
}

TEST(ConfigDefaultsTest, CreationValuesTouchOnlyTheirOwnFields)
{
    PptpAccessSettings pptp;
    std::memset(&pptp, 0x5A, sizeof pptp);
    PptpAccessSettings expected = pptp;
    expected.MTU = 1460;
    ApplyCreationDefaults(pptp);
    EXPECT_EQ(std::memcmp(&pptp, &expected, sizeof pptp), 0);

    MotionSettings motion;
    std::memset(&motion, 0x5A, sizeof motion);
    ApplyCreationDefaults(motion);
    EXPECT_EQ(motion.gridSize, 3);
    EXPECT_EQ(motion.apply, 0x5A5A5A5A);
    EXPECT_EQ(motion.cells[0], 0x5A);
}

TEST(ConfigDefaultsTest, CaptureDefaultButtonSetsEveryValueAndKeepsApply)
{
    CaptureSettings c;
    std::memset(&c, 0x77, sizeof c);
    c.apply = 1;
    ApplyDefaultButtonValues(c);

    EXPECT_EQ(c.apply, 1);
    EXPECT_EQ(c.IrcutMode, 2);
    EXPECT_EQ(c.IrcutSensitivity, 50);
    EXPECT_EQ(c.IrcutNightStartTime.hour, 18);
    EXPECT_EQ(c.IrcutNightEndTime.hour, 7);
    EXPECT_EQ(c.IrcutNightEndTime.minute, 0);
    for (int32_t v : {c.Brightness, c.Saturation, c.Sharpness, c.Contrast, c.BackLight})
        EXPECT_EQ(v, 128);
    EXPECT_EQ(c.TVSystem, 1);
    EXPECT_EQ(c.AEStep, 50);
    EXPECT_EQ(c.AETolerance, 50);
    EXPECT_EQ(c.DaySystemGain, 36);
    EXPECT_EQ(c.NightSystemGain, 48);
    EXPECT_EQ(c.DenoiseDayStrenth, 5);
    EXPECT_EQ(c.DenoiseNightStrenth, 5);
    EXPECT_EQ(c.StrenthTarget, 40);
    EXPECT_EQ(c.DefogMode, 0);
    EXPECT_EQ(c.Rotation, 0);
    EXPECT_EQ(c.DRCEndTime.second, 0);
}

TEST(ConfigDefaultsTest, EncodeDefaultButtonSetsBothStreamsAndKeepsApply)
{
    EncodeSettings e;
    std::memset(&e, 0x77, sizeof e);
    e.apply = 0;
    ApplyDefaultButtonValues(e);

    EXPECT_EQ(e.apply, 0);
    EXPECT_EQ(e.mainFormat, 1);
    EXPECT_EQ(e.subFormat, 1);
    EXPECT_EQ(e.H265plus, 0);
    EXPECT_EQ(e.H265subplus, 0);
    EXPECT_EQ(e.mainResolution, 8);
    EXPECT_EQ(e.subResolution, 11);
    EXPECT_EQ(e.mainRateControl, 1);
    EXPECT_EQ(e.subRateControl, 1);
    EXPECT_EQ(e.mainInitquant, 50);
    EXPECT_EQ(e.subInitquant, 40);
    EXPECT_EQ(e.mainBitRate, 4500);
    EXPECT_EQ(e.subBitRate, 500);
    EXPECT_EQ(e.mainFrameRate, 24);
    EXPECT_EQ(e.subFrameRate, 24);
    EXPECT_EQ(e.WDRMode, 0);
    EXPECT_EQ(e.WDRStartTime.hour, 0);
    EXPECT_EQ(e.DisablePrivateData, 0);
}

} // namespace
} // namespace vx::settings

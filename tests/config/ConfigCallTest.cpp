// The routing of the configuration call: every code of the table to its SDK call, the codes
// around them to none, and an unrouted code refused before the SDK is reached.

#include "config/ConfigCall.h"

#include <gtest/gtest.h>

#include <set>
#include <utility>
#include <vector>

namespace vx::config {
namespace {

std::vector<int> Expand(std::initializer_list<std::pair<int, int>> ranges)
{
    std::vector<int> codes;
    for (const auto& [first, last] : ranges)
        for (int code = first; code <= last; ++code)
            codes.push_back(code);
    return codes;
}

TEST(ConfigCallTest, EveryCodeOfTheTableRoutesToItsCallAndNoOtherCodeDoes)
{
    const std::pair<SdkRoute, std::vector<int>> table[] = {
        {SdkRoute::GetConfig, Expand({{201, 206}, {300, 300}, {306, 306}, {312, 314}, {316, 316}, {400, 400},
                                      {500, 502}, {600, 600}, {650, 650}, {700, 700}, {800, 800}})},
        {SdkRoute::SetConfig, Expand({{222, 228}, {325, 326}, {330, 336}, {421, 422}, {522, 527}, {529, 529},
                                      {555, 555}, {620, 620}, {670, 670}, {720, 720}, {822, 822}, {824, 826}})},
        {SdkRoute::SystemControl,
         Expand({{1002, 1003}, {1005, 1005}, {1007, 1007}, {1012, 1012}, {1014, 1014}, {1017, 1021}, {1024, 1027},
                 {1030, 1031}, {1046, 1046}, {1048, 1048}, {1050, 1051}, {1099, 1099}})},
        {SdkRoute::HardwareConfig, Expand({{1200, 1201}})},
    };
    std::set<int> routed;
    for (const auto& [route, codes] : table)
        for (const int code : codes) {
            EXPECT_EQ(RouteOf(code), route) << code;
            routed.insert(code);
        }
    EXPECT_EQ(routed.size(), 77u);
    for (int code = -2; code <= 1300; ++code) {
        if (!routed.count(code)) {
            EXPECT_EQ(RouteOf(code), SdkRoute::None) << code;
        }
    }
    EXPECT_EQ(RouteOf(325 | static_cast<int>(0x80000000u)), SdkRoute::None);
}

TEST(ConfigCallTest, UnroutedCodeIsRefusedWithoutTheSdk)
{
    // No SDK is started here: a routed code would reach it, an unrouted one must not.
    for (const int code : {0, 221, 1004, 1100, 1202, -325})
        EXPECT_EQ(ConfigCall(1, code, "<A />"), -1) << code;
}

} // namespace
} // namespace vx::config

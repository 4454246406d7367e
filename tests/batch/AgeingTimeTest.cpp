// The ageing time rule of "保存": the leading decimal number decides, the text is kept as typed.

#include "batch/DeviceSettings.h"

#include <gtest/gtest.h>

namespace vx::batch {
namespace {

TEST(AgeingTimeTest, TheLeadingNumberMustLieInOneTo1440AndTheTextIsKeptWithoutBlanks)
{
    struct Case {
        const char* typed;
        const char* kept; // null: refused
    };
    const Case cases[] = {
        {"1440", "1440"}, {"1", "1"},           {"12abc", "12abc"}, {" \t12abc \r\n", "12abc"},
        {"+12", "+12"},   {"0", nullptr},       {"1441", nullptr},  {"-1", nullptr},
        {"", nullptr},    {"   ", nullptr},     {"abc", nullptr},   {"a12", nullptr},
        {"- 5", nullptr}, {"99999999999999999999999", nullptr},     {"0001440", "0001440"},
    };
    for (const Case& c : cases) {
        const std::optional<std::string> kept = AcceptedAgeingTime(c.typed);
        if (c.kept) {
            ASSERT_TRUE(kept.has_value()) << c.typed;
            EXPECT_EQ(*kept, c.kept);
        } else {
            EXPECT_FALSE(kept.has_value()) << c.typed << " accepted as " << kept.value_or("");
        }
    }
}

} // namespace
} // namespace vx::batch

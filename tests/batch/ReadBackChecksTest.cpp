// The verdicts of the maintenance commands' read-backs, without cameras: the clock a camera
// shows against the clock sent, the state a restored camera shows against its factory
// defaults, and how a verdict becomes an outcome and a row text.

#include "access/ReadBack.h"
#include "access/ReadBackText.h"
#include "batch/ClockReadBack.h"
#include "batch/ReadBackVerdict.h"
#include "batch/RestoredState.h"
#include "resources/StringIds.h"
#include "resources/StringTables.h"

#include <gtest/gtest.h>

#include <memory>

namespace vx::batch {
namespace {

using vx::access::ReadAnswer;
using vx::access::Verification;

// An answer that carries a reply: the first flag is set, the second is clear, and the text is kept
// as given.
ReadAnswer Answered(std::string text) { return {true, false, std::move(text)}; }
// A refusal: both flags are set and the reply's Result is 0. The verdict checks report it as
// Unanswered, yet anyUnanswered does not count it.
ReadAnswer Refused() { return {true, true, "<RESPONSE_PARAM Result=\"0\" />"}; }
// A read that got no reply at all, built from the value-initialised answer.
ReadAnswer Silent() { return {}; }

// 2024-03-05 07:08:09 as civil seconds.
constexpr int64_t March5 = 1709622489;

TEST(ClockTextTest, OnlyTheFixedFormIsACivilTime)
{
    std::tm t{};
    t.tm_year = 2024 - 1900;
    t.tm_mon = 2;
    t.tm_mday = 5;
    t.tm_hour = 7;
    t.tm_min = 8;
    t.tm_sec = 9;
    // CivilSeconds and ParseClockText must agree: the tm fields above and the text 20240305
    // 07:08:09 give the same March5, and one more second in the text adds exactly one.
    EXPECT_EQ(CivilSeconds(t), March5);
    EXPECT_EQ(ParseClockText("20240305 07:08:09"), March5);
    EXPECT_EQ(ParseClockText("20240305 07:08:10"), March5 + 1);
    EXPECT_EQ(ParseClockText("20010101 00:00:00"), 978307200);
    // Only "YYYYMMDD HH:MM:SS" with a single space and nothing after it parses. An empty text, a
    // date alone, a missing or trailing character, a one-digit month, month 13, day 0, hour 24,
    // minute 60, a letter O among the digits or a "-" separator each yield no value.
    for (const char* text : {"", "20240305", "2024030507:08:09", "20240305 07:08:09 ", "2024-3-05 07:08:09",
                             "20241305 07:08:09", "20240300 07:08:09", "20240305 24:08:09", "20240305 07:60:09",
                             "2024O305 07:08:09", "20240305-07:08:09"})
        EXPECT_FALSE(ParseClockText(text).has_value()) << text;
}

std::string DeviceInfo(const char* time)
{
    return std::string("<DeviceInfo DeviceType=\"IPC\" ProductName=\"\" Time=\"") + time + "\" TimeZone=\"4800\" />";
}

// Sent 07:08:09 at tick 1000; the read's reply came 3 s later: the camera may show 07:08:09
// to 07:08:12, each bound widened by two seconds.
TEST(ClockReadBackTest, TheClockMustLieWithinTheRoundTripAndTwoSeconds)
{
    const SentClock sent{March5, 1000};
    struct Case {
        ReadAnswer answer;
        Verification expected;
    };
    const Case cases[] = {
        {Answered(DeviceInfo("20240305 07:08:09")), Verification::Verified},
        {Answered(DeviceInfo("20240305 07:08:12")), Verification::Verified},
        {Answered(DeviceInfo("20240305 07:08:14")), Verification::Verified},
        {Answered(DeviceInfo("20240305 07:08:07")), Verification::Verified},
        {Answered(DeviceInfo("20240305 07:08:15")), Verification::Differs},
        {Answered(DeviceInfo("20240305 07:08:06")), Verification::Differs},
        {Answered(DeviceInfo("20010101 00:00:00")), Verification::Differs},
        {Answered(DeviceInfo("20250305 07:08:09")), Verification::Differs},
        {Answered(DeviceInfo("not a time")), Verification::Unanswered},
        {Answered("<DeviceInfo ProductName=\"\" />"), Verification::Unanswered},
        {Answered("<MiscConfig Time=\"20240305 07:08:09\" />"), Verification::Unanswered},
        {Answered("<DeviceInfo Time=\"20240305 07:08:09\""), Verification::Unanswered},
        {Refused(), Verification::Unanswered},
        {Silent(), Verification::Unanswered},
    };
    for (const Case& c : cases) {
        // A reply tick of 4000 makes the round trip 3000 ticks (3 s), so the window runs from
        // 07:08:07 to 07:08:14, and 07:08:06 and 07:08:15 fall just outside it. Unreadable text, a
        // missing Time, another root element or an unclosed element gives Unanswered, not Differs.
        const ReadBackVerdict verdict = CheckClockReadBack(sent, c.answer, 4000);
        EXPECT_EQ(verdict.verification, c.expected) << c.answer.text;
        // Only a Differs verdict names an attribute, and here it is always "Time"; Verified and
        // Unanswered leave it empty.
        EXPECT_EQ(verdict.attribute, c.expected == Verification::Differs ? "Time" : "") << c.answer.text;
    }
}

TEST(ClockReadBackTest, TheRoundTripCountsAcrossTheTicksWrap)
{
    // Sent 1 s before the tick wraps, the reply 9 s later.
    const SentClock sent{March5, 0xFFFFFC18u};
    // Elapsed ticks are counted across the wrap, giving 1000 before it plus 8000 after it, 9 s in
    // all. The upper bound is therefore 07:08:09 + 9 s + 2 s = 07:08:20, and one second more
    // fails.
    EXPECT_TRUE(CheckClockReadBack(sent, Answered(DeviceInfo("20240305 07:08:20")), 8000).isVerified());
    EXPECT_FALSE(CheckClockReadBack(sent, Answered(DeviceInfo("20240305 07:08:21")), 8000).isVerified());
}

// The factory's title is "Cam1" (hex 43616d31), language zh_cn, no product name.
const char* const Factory = "<FactoryDefaults Title=\"43616d31\" Language=\"zh_cn\" ProductName=\"\" "
                            "IPAddress=\"192.168.1.123\" Netmask=\"255.255.255.0\" Gateway=\"192.168.1.1\" "
                            "User=\"admin\" />";

std::string Media(const char* hexTitle)
{
    // CheckRestoredState compares the Title of the TitleOverlay, nested under Video and Overlay,
    // with the factory's title.
    return std::string("<MediaConfig><Video><Overlay Enable=\"1\" Transparency=\"0\"><TimeOverlay PosX=\"0\" "
                       "PosY=\"0\" /><TitleOverlay PosX=\"0\" PosY=\"1\" Title=\"") +
           hexTitle + "\" /></Overlay></Video></MediaConfig>";
}

RestoredStateReads Restored(const char* hexTitle, const char* language, const char* productName)
{
    // With the arguments 43616d31, zh_cn and an empty name, every read matches Factory and the
    // verdict is Verified, so each case below changes one thing from a passing state.
    RestoredStateReads reads;
    reads.factory = Answered(Factory);
    reads.media = Answered(Media(hexTitle));
    reads.language = Answered(std::string("<MiscConfig Language=\"") + language + "\" />");
    reads.deviceInfo = Answered(std::string("<DeviceInfo DeviceType=\"IPC\" ProductName=\"") + productName +
                                "\" Time=\"20240305 07:08:09\" />");
    return reads;
}

TEST(RestoredStateTest, EachAttributeMustBeTheFactorysAndTheFirstThatIsNotIsNamed)
{
    struct Case {
        const char* name;
        RestoredStateReads reads;
        Verification expected;
        const char* attribute;
    };
    // Each of these starts from the all-factory reads and breaks a single read, so its Unanswered
    // verdict can come only from that read.
    RestoredStateReads factoryUnanswered = Restored("43616d31", "zh_cn", "");
    factoryUnanswered.factory = Silent();
    RestoredStateReads mediaRefused = Restored("43616d31", "zh_cn", "");
    mediaRefused.media = Refused();
    RestoredStateReads noLanguage = Restored("43616d31", "zh_cn", "");
    noLanguage.language = Answered("<MiscConfig />");
    RestoredStateReads otherRoot = Restored("43616d31", "zh_cn", "");
    otherRoot.deviceInfo = Answered("<RESPONSE_PARAM ProductName=\"\" />");
    // Attributes are checked in the order Title, Language, ProductName, so "title first" differs
    // in all three and still names Title. The hex title is compared regardless of letter case, and
    // an empty title differs. A silent or refused read, a missing attribute or another root
    // element gives Unanswered with no attribute.
    const Case cases[] = {
        {"all factory", Restored("43616d31", "zh_cn", ""), Verification::Verified, ""},
        {"upper-case hex", Restored("43616D31", "zh_cn", ""), Verification::Verified, ""},
        {"title kept", Restored("476174655e41", "zh_cn", ""), Verification::Differs, "Title"},
        {"title emptied", Restored("", "zh_cn", ""), Verification::Differs, "Title"},
        {"language kept", Restored("43616d31", "en_us", ""), Verification::Differs, "Language"},
        {"product name kept", Restored("43616d31", "zh_cn", "VX-2000"), Verification::Differs, "ProductName"},
        {"title first", Restored("476174655e41", "en_us", "VX-2000"), Verification::Differs, "Title"},
        {"no factory defaults", factoryUnanswered, Verification::Unanswered, ""},
        {"media refused", mediaRefused, Verification::Unanswered, ""},
        {"no language", noLanguage, Verification::Unanswered, ""},
        {"another root", otherRoot, Verification::Unanswered, ""},
    };
    for (const Case& c : cases) {
        const ReadBackVerdict verdict = CheckRestoredState(c.reads);
        EXPECT_EQ(verdict.verification, c.expected) << c.name;
        EXPECT_EQ(verdict.attribute, c.attribute) << c.name;
    }
}

TEST(RestoredStateTest, OnlyAReadWithoutAnyReplyIsWorthAnotherTry)
{
    RestoredStateReads reads = Restored("43616d31", "zh_cn", "");
    // anyUnanswered looks only for reads with no reply at all, so a refusal still counts as
    // answered and only the silent device-info read turns it true.
    EXPECT_FALSE(reads.anyUnanswered());
    reads.language = Refused();
    EXPECT_FALSE(reads.anyUnanswered());
    reads.deviceInfo = Silent();
    EXPECT_TRUE(reads.anyUnanswered());
}

// A verdict becomes the device's outcome and its row's text in one way for every read-back.
TEST(ReadBackVerdictTest, AVerdictIsTheOutcomeAndTheRowText)
{
    struct Case {
        ReadBackVerdict verdict;
        bool succeeded;
        Verification recorded;
        const char* step;
        const char* differing;
        QString text;
    };
    const Case cases[] = {
        {ReadBackVerdict::verified(), true, Verification::Verified, "", "",
         vx::res::LoadText(ids::RebootSucceeded)},
        {ReadBackVerdict::differs("Title"), false, Verification::Differs, "verify", "Title",
         QStringLiteral("写入成功，回读不一致: Title")},
        {ReadBackVerdict::unanswered(), false, Verification::Unanswered, "verify", "",
         vx::access::ReadBackFailureText("")},
    };
    for (const Case& c : cases) {
        const DevicePtr device = std::make_shared<DeviceRecord>();
        vx::access::OutcomeLedger ledger(vx::access::CommandKind::Reboot, {device});
        // RecordVerdict returns true when it records the device's outcome. A second verdict for
        // the same device returns false and leaves the first in the ledger.
        EXPECT_TRUE(RecordVerdict(ledger, device, c.verdict));
        EXPECT_FALSE(RecordVerdict(ledger, device, ReadBackVerdict::verified())) << "the first verdict holds";
        const vx::access::CommandOutcome outcome = ledger.outcomes().front();
        EXPECT_EQ(outcome.succeeded(), c.succeeded);
        EXPECT_EQ(outcome.verification, c.recorded);
        // Verified leaves step and differing empty, while both failures record the step "verify".
        EXPECT_EQ(outcome.step, c.step);
        EXPECT_EQ(outcome.differing, c.differing);
        // VerdictText gives the string of the id passed in for Verified, a fixed prefix followed
        // by the attribute for Differs, and ReadBackFailureText("") for Unanswered.
        EXPECT_EQ(VerdictText(c.verdict, ids::RebootSucceeded), c.text);
    }
    EXPECT_EQ(vx::access::ReadBackFailureText(""), QStringLiteral("写入成功，回读无应答"));
}

} // namespace
} // namespace vx::batch

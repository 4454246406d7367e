// The race checker sees the project's own code: a child process runs a plain data race between
// a QTimer slot and a std::thread under the suite's suppressions, and the thread sanitizer must
// report it and end the child with its exit status 66. A suppression that covers Qt's libraries
// as a whole (every report with a Qt frame on its stack) makes this test fail.

#include "support/RunCommand.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

TEST(RaceCanaryTest, APlainRaceBetweenATimerSlotAndAThreadIsReported)
{
    // The suite's options as `make check-tsan` sets them; the same when the test runs alone.
    const char* options = std::getenv("TSAN_OPTIONS");
    const std::string suiteOptions = options && *options
        ? std::string(options)
        : "suppressions=" VEXMUND_SOURCE_DIR "/tests/support/tsan.supp:halt_on_error=1";
    const CommandRun run = RunCommand("TSAN_OPTIONS='" + suiteOptions + ":exitcode=66' " VEXMUND_BINARY_DIR
                                      "/tests/race_canary 2>&1");
    EXPECT_EQ(run.status, 66) << run.out;
    EXPECT_NE(run.out.find("WARNING: ThreadSanitizer: data race"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("g_shared"), std::string::npos) << run.out;
}

}  // namespace

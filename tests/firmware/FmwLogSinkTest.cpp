// The library's check log goes to standard output unless the calling thread gives it a sink;
// a sink on one thread never takes the lines of a check on another.

#include "firmware/FmwLog.h"
#include "firmware/FmwPackage.h"
#include "tests/firmware/FmwTestPackages.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <thread>

using namespace vx::firmware;
using namespace vx::firmware::test;
using testing::HasSubstr;

namespace {

void collect(const char* line, void* user) { static_cast<std::string*>(user)->append(line); }

Bytes damagedPackage()
{
    Bytes bytes = SamplePackage();
    bytes[bytes.size() - 100] ^= 0x40; // the file CRC fails
    return bytes;
}

TEST(FmwLogSink, ACheckLogsToTheThreadsSinkInsteadOfStandardOutput)
{
    TempFolder folder;
    const std::string path = folder.write("p.bin", damagedPackage());
    std::string lines;
    testing::internal::CaptureStdout();
    {
        const FmwScopedLogSink sink(collect, &lines);
        EXPECT_EQ(OpenFile(path).error, FMW_ERR_FILE_CRC);
    }
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_THAT(lines, HasSubstr("is not equal to file_crc["));

    // The sink ended with its scope: the tool's standard output has the log again.
    testing::internal::CaptureStdout();
    EXPECT_EQ(OpenFile(path).error, FMW_ERR_FILE_CRC);
    EXPECT_THAT(testing::internal::GetCapturedStdout(), HasSubstr("is not equal to file_crc["));
}

TEST(FmwLogSink, ASinkBelongsToItsThreadOnly)
{
    TempFolder folder;
    const std::string path = folder.write("p.bin", damagedPackage());
    std::string quietLines, otherLines;
    const FmwScopedLogSink quiet(collect, &quietLines);
    std::thread other([&] {
        const FmwScopedLogSink own(collect, &otherLines);
        OpenFile(path);
    });
    other.join();
    EXPECT_EQ(quietLines, "");
    EXPECT_THAT(otherLines, HasSubstr("is not equal to file_crc["));
    // Discarding drops every line.
    const FmwScopedLogSink discard(FmwDiscardLog, nullptr);
    testing::internal::CaptureStdout();
    OpenFile(path);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(quietLines, "");
}

} // namespace

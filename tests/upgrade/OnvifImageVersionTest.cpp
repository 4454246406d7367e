// The version a file sent to an ONVIF device names on its first line, and the reading of that
// line from a file on disk (bounded, regular files only).

#include "firmware/upgrade/OnvifImageVersion.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <fstream>
#include <string>
#include <sys/stat.h>

namespace vx::upgrade {
namespace {

TEST(OnvifImageVersion, FirstLineNamesTheVersion)
{
    const std::pair<std::string, const char*> cases[] = {
        {"ONVIF-TEST-FIRMWARE V9.1.0.7\n", "V9.1.0.7"},
        {"ONVIF-TEST-FIRMWARE V9.1.0.7\r\nrest", "V9.1.0.7"},          // a CRLF line
        {"ONVIF-TEST-FIRMWARE V9\n" + std::string(5000, '\0'), "V9"},   // binary after the line
        {"ONVIF-TEST-FIRMWARE V9.1\n", "V9.1"},
        {"ONVIF-TEST-FIRMWARE V9.1", ""},                               // no whole line
        {"ONVIF-TEST-FIRMWARE \n", ""},                                 // no version
        {"ONVIF-TEST-FIRMWARE V9 beta\n", ""},                          // two words
        {"ONVIF-TEST-FIRMWARE V9\x01\n", ""},                           // a control byte
        {"ONVIF-TEST-FIRMWARE V9\xe7\x89\x88\n", ""},                   // not ASCII
        {"onvif-test-firmware V9\n", ""},                               // the marker's case
        {" ONVIF-TEST-FIRMWARE V9\n", ""},
        {"ZKWFMW22 ONVIF-TEST-FIRMWARE V9\n", ""},
        {"ONVIF-TEST-FIRMWARE " + std::string(300, 'V') + "\n", ""},    // longer than the head looked at
        {"", ""},
    };
    for (const auto& [head, version] : cases)
        EXPECT_EQ(OnvifImageVersion(head), version) << head.substr(0, 40);
}

TEST(OnvifImageVersion, ReadFromTheFileStart)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string base = dir.path().toStdString();
    std::ofstream(base + "/image.bin", std::ios::binary) << "ONVIF-TEST-FIRMWARE V3.2.1\n" << std::string(1 << 20, 'x');
    std::ofstream(base + "/foreign.bin", std::ios::binary) << "MAKER 2.0\n";
    ASSERT_EQ(::mkfifo((base + "/fifo.bin").c_str(), 0600), 0);
    EXPECT_EQ(ReadOnvifImageVersion(base + "/image.bin"), "V3.2.1");
    EXPECT_EQ(ReadOnvifImageVersion(base + "/foreign.bin"), "");
    EXPECT_EQ(ReadOnvifImageVersion(base + "/missing.bin"), "");
    EXPECT_EQ(ReadOnvifImageVersion(base), "");                  // a folder
    EXPECT_EQ(ReadOnvifImageVersion(base + "/fifo.bin"), "");    // no writer: not waited for
}

} // namespace
} // namespace vx::upgrade

// Runs the fwpack program: builds packages from descriptions and checks intact and damaged
// files by their printed result and exit status.
#include "firmware/FmwLayout.h"
#include "firmware/FmwPackage.h"
#include "support/RunCommand.h"
#include "tests/firmware/FmwTestPackages.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <sys/wait.h>

using namespace vx::firmware;
using namespace vx::firmware::test;
using testing::HasSubstr;

namespace {

using ToolRun = CommandRun;

ToolRun runFwpack(const std::string& arguments)
{
    // Unlike the hostile-file tests, this run has no time bound. stderr is merged so that messages
    // land in out.
    return RunCommand(std::string(VEXMUND_BINARY_DIR) + "/bin/fwpack " + arguments + " 2>&1");
}

std::string lastLine(const std::string& out)
{
    // Trailing newlines are skipped before searching back for the previous one. For "a\nresult:
    // 0\n\n" this yields "result: 0". For an empty string, both searches return npos, begin + 1
    // wraps to 0, and the result is "".
    const auto end = out.find_last_not_of('\n');
    const auto begin = out.rfind('\n', end);
    return out.substr(begin == std::string::npos ? 0 : begin + 1, end - (begin == std::string::npos ? 0 : begin + 1) + 1);
}

class Fwpack : public testing::Test {
protected:
    std::string file(const std::string& name) const { return (folder.path() / name).string(); }
    void writeText(const std::string& name, const std::string& text) const
    {
        std::ofstream(file(name)) << text;
    }
    Bytes read(const std::string& name) const
    {
        std::ifstream in(file(name), std::ios::binary);
        // Reads the file as raw bytes; a missing file gives an empty Bytes.
        return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }

    TempFolder folder;
};

} // namespace

TEST_F(Fwpack, BuildsAPackageThatChecksAndHoldsWhatWasDescribed)
{
    folder.write("kernel.bin", Bytes(4000, 0x5A));
    folder.write("rootfs.bin", Bytes(12345, 0xA5));
    writeText("pkg.txt",
              "# camera firmware\n"
              "type = 2\n"
              "descriptor = 0102030405060708090a0b0c\n"
              "text 1 = vexmund\n"
              "text 4 = IPC_XM530_V1.2.3.4_X\n"
              "text 16 = kernel\n"
              "text 17 = rootfs\n"
              "image 0x10 = kernel.bin\n"
              "image 0x20 = rootfs.bin\n");
    // Images are named by identifiers 0x10 and 0x20; index 1 at 771 is the second image line,
    // rootfs.
    const ToolRun build = runFwpack("build " + file("pkg.txt") + " " + file("pkg.bin"));
    ASSERT_EQ(build.status, 0) << build.out;

    const ToolRun check = runFwpack("check " + file("pkg.bin"));
    EXPECT_EQ(check.status, 0) << check.out;
    // The tool ends its output with a "result: N" line, where N is the library's code.
    EXPECT_EQ(lastLine(check.out), "result: 0");
    EXPECT_THAT(check.out, HasSubstr("All of [2] imgs crc checked OK"));
    EXPECT_THAT(check.out, testing::Not(HasSubstr("legacy:")));

    const auto opened = OpenFile(file("pkg.bin"));
    ASSERT_EQ(opened.error, FMW_OK);
    EXPECT_STREQ(FmwGetTag(opened.package.get(), 4), "IPC_XM530_V1.2.3.4_X");
    uint64_t identifier = 0;
    uint32_t size = 0;
    EXPECT_STREQ(FmwGetByIndex(opened.package.get(), 1, nullptr, &identifier, nullptr, &size, nullptr), "rootfs");
    EXPECT_EQ(identifier, 0x20u);
    EXPECT_EQ(size, 12345u);
    int32_t type = 0;
    // The returned bytes hold the 12-byte descriptor, whose last byte is 0x0c as written at 750.
    EXPECT_EQ(FmwGetType(opened.package.get(), &type)[11], 0x0c);
    EXPECT_EQ(type, 2);
}

TEST_F(Fwpack, CheckPrintsTheCodeOfEachDamagedForm)
{
    const Bytes good = SamplePackage();
    struct Case {
        const char* name;
        void (*damage)(Bytes&);
        int code;
    };
    const Case cases[] = {
        {"intact", [](Bytes&) {}, FMW_OK},
        {"payload byte", [](Bytes& b) { b[b.size() / 2] ^= 1; }, FMW_ERR_FILE_CRC},
        {"header byte", [](Bytes& b) { b[300] ^= 1; }, FMW_ERR_VA_MARK_CRC},
        {"magic", [](Bytes& b) { b[0] = 'X'; }, FMW_ERR_MAGIC},
        {"truncated", [](Bytes& b) { b.resize(b.size() - 1); }, FMW_ERR_PACKAGE_SIZE},
        {"too short", [](Bytes& b) { b.resize(100); }, FMW_ERR_FILE_TOO_SHORT},
        {"va_nums huge", [](Bytes& b) { WriteField(b, offsetof(stHdrFa, va_nums), 0x7FFFFFFF); Reseal(b); }, FMW_ERR_VA_MARK},
        {"image count 9", [](Bytes& b) { WriteField(b, offsetof(stHdrFa, img_nums), 9); Reseal(b); }, FMW_ERR_IMAGE_COUNT},
    };
    for (const Case& c : cases) {
        Bytes bytes = good;
        c.damage(bytes);
        const ToolRun check = runFwpack("check " + folder.write("p.bin", bytes));
        EXPECT_EQ(lastLine(check.out), "result: " + std::to_string(c.code)) << c.name << "\n" << check.out;
        // The exit status is 0 only for FMW_OK and 1 for every damaged form.
        EXPECT_EQ(check.status, c.code == FMW_OK ? 0 : 1) << c.name;
    }
    const ToolRun missing = runFwpack("check " + file("missing.bin"));
    // A file that cannot be opened prints result 3 and exits nonzero.
    EXPECT_EQ(lastLine(missing.out), "result: 3");
    EXPECT_NE(missing.status, 0);
}

TEST_F(Fwpack, LegacyPackageIsBuiltAndCheckedByItsHeader)
{
    folder.write("p1.bin", Bytes(3000, 1));
    writeText("old.txt",
              "format = FIRMWARE88\n"
              "platform = IPC_GK7205_V5.0.1.2_X\n"
              "part 1 = p1.bin\n");
    ASSERT_EQ(runFwpack("build " + file("old.txt") + " " + file("old.bin")).status, 0);
    // A one-part legacy package is 1556 bytes longer than its part.
    EXPECT_EQ(read("old.bin").size(), 1556u + 3000);

    const ToolRun check = runFwpack("check " + file("old.bin"));
    EXPECT_EQ(check.status, 0) << check.out;
    // A legacy file prints its own header verdict (legacy: 0) and platform before the result line,
    // and still exits 0 with result 9.
    EXPECT_THAT(check.out, HasSubstr("\nlegacy: 0\nplatform: IPC_GK7205_V5.0.1.2_X\nresult: 9\n"));

    Bytes damaged = read("old.bin");
    damaged[100] ^= 1;
    const ToolRun bad = runFwpack("check " + folder.write("bad.bin", damaged));
    EXPECT_NE(bad.status, 0);
    // A flipped byte at offset 100 makes the legacy header check print -1, and the run exits
    // nonzero.
    EXPECT_THAT(bad.out, HasSubstr("legacy: -1\n"));
}

TEST_F(Fwpack, BadDescriptionsAndUsageFail)
{
    const char* descriptions[] = {
        "type = seven\n",
        "descriptor = 0102\n",
        "text four = x\n",
        "image 1 = missing.bin\n",
        "format = FIRMWARE99\n",
        "no equals sign\n",
        "part 4 = p.bin\n",
    };
    // Each line is malformed on its own, so every build must fail. The same d.bin is reused, since
    // no output is inspected.
    for (const char* description : descriptions) {
        writeText("d.txt", description);
        EXPECT_NE(runFwpack("build " + file("d.txt") + " " + file("d.bin")).status, 0) << description;
    }
    // An unknown command exits with status 2, apart from build failures.
    EXPECT_EQ(runFwpack("frobnicate").status, 2);
    EXPECT_THAT(runFwpack("version").out, HasSubstr("V1.0.11"));
}

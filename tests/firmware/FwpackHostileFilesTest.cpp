// fwpack against hostile files: inputs and outputs that are not regular files, planted
// temporary names, unbounded devices, and package texts that would drive the terminal.
#include "firmware/FmwLegacyPackageWriter.h"
#include "firmware/FmwPackage.h"
#include "firmware/FmwPackageWriter.h"
#include "support/RunCommand.h"
#include "tests/firmware/FmwTestPackages.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>

using namespace vx::firmware;
using namespace vx::firmware::test;
using testing::HasSubstr;
namespace fs = std::filesystem;

namespace {

using ToolRun = CommandRun;

// Every run is bounded: a tool that blocks on a FIFO is killed and fails the test (status -1
// or timeout's 124) instead of hanging it.
ToolRun runFwpack(const std::string& arguments)
{
    // stderr is merged into the captured output, so the tool's error messages can be matched with
    // HasSubstr.
    return RunCommand("timeout -s KILL 20 " + std::string(VEXMUND_BINARY_DIR) + "/bin/fwpack " + arguments + " 2>&1");
}

std::string readText(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    // Reads the file in binary, byte for byte; a missing file yields an empty string.
    return std::string(std::istreambuf_iterator<char>(in), {});
}

class FwpackHostile : public testing::Test {
protected:
    // Every name a test uses lives inside its own TempFolder, which is removed with the fixture.
    std::string file(const std::string& name) const { return (folder.path() / name).string(); }
    void writeText(const std::string& name, const std::string& text) const { std::ofstream(file(name)) << text; }
    // An ASSERT inside this helper returns only from the helper: a failed mkfifo marks the test as
    // failed, but the calling test goes on.
    void makeFifo(const std::string& name) const { ASSERT_EQ(::mkfifo(file(name).c_str(), 0600), 0); }

    TempFolder folder;
};

} // namespace

// Four outputs the tool must not write through: a FIFO, a folder, a link to a device, and a file
// without write permission. Each build exits with status 1 and names the output path.
TEST_F(FwpackHostile, OutputThatIsNotARegularFileIsRefusedAndLeftInPlace)
{
    folder.write("k.bin", Bytes(100, 7));
    writeText("pkg.txt", "image 1 = k.bin\n");
    makeFifo("fifo-out");
    fs::create_directory(file("dir-out"));
    fs::create_symlink("/dev/null", file("device-out")); // stands for /dev/full, as root would hit
    writeText("readonly-out", "old");
    // Owner read only, so an unprivileged run cannot open the file for writing.
    fs::permissions(file("readonly-out"), fs::perms::owner_read);

    for (const char* output : {"fifo-out", "dir-out", "device-out", "readonly-out"}) {
        const ToolRun build = runFwpack("build " + file("pkg.txt") + " " + file(output));
        EXPECT_EQ(build.status, 1) << output << "\n" << build.out;
        EXPECT_THAT(build.out, HasSubstr(file(output))) << output;
    }
    // After all four runs, each target must still be what it was: the FIFO, the folder, the link,
    // and the old text.
    EXPECT_TRUE(fs::is_fifo(file("fifo-out")));
    EXPECT_TRUE(fs::is_directory(file("dir-out")));
    EXPECT_TRUE(fs::is_symlink(file("device-out")));
    // is_symlink looks at the link itself, while is_character_file follows it to the device, so
    // together they show the link was neither replaced nor retargeted.
    EXPECT_TRUE(fs::is_character_file(file("device-out")));
    EXPECT_EQ(readText(file("readonly-out")), "old");
}

// Links pointing at a victim file sit at the output name plus ".part" and ".tmp". The build must
// still succeed and leave a regular output that the tool itself accepts.
TEST_F(FwpackHostile, PlantedTemporaryLinkIsNeitherFollowedNorTakenOver)
{
    folder.write("k.bin", Bytes(100, 7));
    writeText("pkg.txt", "image 1 = k.bin\n");
    writeText("victim", "precious");
    fs::create_symlink(file("victim"), file("out.bin.part"));
    fs::create_symlink(file("victim"), file("out.bin.tmp"));

    const ToolRun build = runFwpack("build " + file("pkg.txt") + " " + file("out.bin"));
    ASSERT_EQ(build.status, 0) << build.out;
    // The victim's text is unchanged, so nothing was written through either planted link.
    EXPECT_EQ(readText(file("victim")), "precious");
    EXPECT_FALSE(fs::is_symlink(file("out.bin")));
    EXPECT_EQ(runFwpack("check " + file("out.bin")).status, 0);
}

TEST_F(FwpackHostile, InputsThatAreNotRegularFilesAreErrors)
{
    fs::create_directory(file("folder"));
    makeFifo("fifo");
    struct Case {
        const char* name;
        std::string description; // written to d.txt unless `descriptionPath` is set
        std::string descriptionPath;
        // The expected status is 1 when an image or part file is refused, and 2 when the
        // description itself is refused.
        int status;
    } cases[] = {
        {"image is a folder", "image 1 = folder\n", "", 1},
        {"image is /dev/zero", "image 1 = /dev/zero\n", "", 1},
        {"image is a FIFO", "image 1 = fifo\n", "", 1},
        {"part is /dev/zero", "format = FIRMWARE88\npart 1 = /dev/zero\n", "", 1},
        {"description is a folder", "", file("folder"), 2},
        {"description is /dev/zero", "", "/dev/zero", 2},
        {"description is a FIFO", "", file("fifo"), 2},
    };
    for (const Case& c : cases) {
        std::string description = c.descriptionPath;
        // An empty descriptionPath means the case's text is written to d.txt and that file is used
        // as the description.
        if (description.empty()) {
            writeText("d.txt", c.description);
            description = file("d.txt");
        }
        // Removing any earlier output means the check at 645 is about this case's run alone;
        // fs::remove does not fail when the file is absent.
        fs::remove(file("out.bin"));
        const ToolRun build = runFwpack("build " + description + " " + file("out.bin"));
        EXPECT_EQ(build.status, c.status) << c.name << "\n" << build.out;
        EXPECT_THAT(build.out, HasSubstr("not a regular file")) << c.name;
        EXPECT_FALSE(fs::exists(file("out.bin"))) << c.name << ": no package from a refused input";
    }
}

TEST_F(FwpackHostile, CheckRefusesWhatIsNotARegularFile)
{
    makeFifo("fifo");
    fs::create_directory(file("folder"));
    // The same refusal is expected from check: status 1 and the "not a regular file" message for a
    // FIFO, a folder and /dev/zero.
    for (const std::string& path : {file("fifo"), file("folder"), std::string("/dev/zero")}) {
        const ToolRun check = runFwpack("check " + path);
        EXPECT_EQ(check.status, 1) << path << "\n" << check.out;
        EXPECT_THAT(check.out, HasSubstr("not a regular file")) << path;
    }
}

TEST_F(FwpackHostile, CheckPrintsTextsWithControlBytesEscaped)
{
    // The literal is split because a \x escape takes every hex digit that follows, and the
    // following "31" would otherwise become part of the escape.
    const std::string hostile = "\x1b]0;owned\x07\x1b[2J\r\nfake: line\xc2\x9b" "31m\\";
    FmwPackageWriter writer;
    writer.setType(3);
    writer.addText(1, "vexmund");
    writer.addText(4, hostile);
    // The non-ASCII bytes are expected back unescaped at 679.
    writer.addText(16, "kernel \xe5\x86\x85\xe6\xa0\xb8"); // UTF-8 text stays readable
    writer.addImage(1, Bytes(64, 1));
    const std::string package = folder.write("p.bin", *writer.build());

    FmwLegacyPackageWriter legacy;
    legacy.setPlatform("IPC_\x1b[31mRED");
    legacy.setPart(1, Bytes(100, 2));
    const std::string legacyPackage = folder.write("old.bin", *legacy.build());

    const ToolRun check = runFwpack("check " + package);
    EXPECT_EQ(check.status, 0) << check.out;
    // Each control byte is printed as a lowercase \x escape, and the backslash is doubled. The CR
    // and LF inside the text are escaped too, since only the tool's own line breaks may appear
    // raw.
    EXPECT_THAT(check.out, HasSubstr("\\x1b]0;owned\\x07\\x1b[2J\\x0d\\x0afake: line\\xc2\\x9b31m\\\\"));
    EXPECT_THAT(check.out, HasSubstr("kernel \xe5\x86\x85\xe6\xa0\xb8"));
    const ToolRun old = runFwpack("check " + legacyPackage);
    // The legacy header's platform text is escaped the same way and ends at the tool's own
    // newline.
    EXPECT_THAT(old.out, HasSubstr("platform: IPC_\\x1b[31mRED\n"));
    for (const ToolRun* run : {&check, &old}) {
        // Counts any byte below 0x20 other than newline, plus DEL (0x7f), in both outputs; even
        // one fails the test.
        const auto raw = std::count_if(run->out.begin(), run->out.end(), [](char c) {
            return (static_cast<unsigned char>(c) < 0x20 && c != '\n') || c == 0x7f;
        });
        EXPECT_EQ(raw, 0) << "raw control bytes in:\n" << run->out;
    }
}

// cfgdoc prints each section's documents exactly as a run sends them, lists the sections with
// their apply flags, and refuses files that do not load and unknown sections.

#include "FilledSettings.h"
#include "config/CompactXml.h"
#include "config/ConfigSections.h"
#include "settings/SettingsFile.h"
#include "support/RunCommand.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <fstream>
#include <string>

namespace vx::config {
namespace {

// Each test gets a fresh temporary directory holding a settings file saved from the filled block,
// so the tool's output can be checked against documents built from that same block.
class CfgdocTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        path = dir.filePath(QStringLiteral("config.dat")).toStdString();
        vx::settings::SettingsFile file = vx::settings::SettingsFile::AtPath(path);
        // SaveSettings must return kSettingsSaved, or the tool would read a file that differs from
        // block.
        file.settings() = block;
        ASSERT_EQ(file.SaveSettings(), vx::settings::kSettingsSaved);
    }
    CommandRun cfgdoc(const std::string& arguments) const
    {
        // The built binary runs through a shell with the loopback guard set, and stderr is merged
        // into stdout, so run.out also holds any error text.
        return RunCommand("VEXMUND_NET_GUARD=loopback " VEXMUND_BINARY_DIR "/bin/cfgdoc " + arguments + " 2>&1");
    }

    QTemporaryDir dir;
    std::string path;
    const vx::settings::ConfigSettings block = vx::test::FilledSettings();
};

TEST_F(CfgdocTest, PrintsEverySectionAsSentByRootAndByCode)
{
    for (const ConfigSection& section : ConfigSections()) {
        std::string expected;
        // Each document is cut to its section's buffer and followed by a newline, the form the
        // tool prints for each document.
        for (const SectionDocument& document : BuildSection(block, section))
            expected += CutToBuffer(document.text, section.bufferSize) + "\n";
        // The root name and the decimal code must both select the section and give identical
        // output.
        for (const std::string& name : {std::string(section.root), std::to_string(section.code)}) {
            const CommandRun run = cfgdoc("'" + path + "' " + name);
            EXPECT_EQ(run.status, 0) << name;
            EXPECT_EQ(run.out, expected) << name;
        }
    }
}

TEST_F(CfgdocTest, ListsTheSectionsWithTheirApplyFlags)
{
    const CommandRun run = cfgdoc("'" + path + "' --list");
    EXPECT_EQ(run.status, 0);
    EXPECT_NE(run.out.find("325 LANConfig apply=1\n"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("1099 PRODUCT_NAME apply=-\n"), std::string::npos) << run.out;
    // The output must have exactly 23 newline-terminated lines.
    EXPECT_EQ(std::count(run.out.begin(), run.out.end(), '\n'), 23);
}

TEST_F(CfgdocTest, RefusesBadFilesAndUsage)
{
    const std::string broken = dir.filePath(QStringLiteral("broken.dat")).toStdString();
    std::ofstream(broken) << "not a settings file";
    // Status 1 means the file did not load, whether garbage or absent; status 2 means an unknown
    // root, an unrouted code or a missing argument.
    const struct {
        std::string arguments;
        int status;
    } cases[] = {
        {"'" + broken + "' 325", 1},
        {"'" + dir.filePath(QStringLiteral("missing.dat")).toStdString() + "' 325", 1},
        {"'" + path + "' NoSuchRoot", 2},
        {"'" + path + "' 500", 2},
        {"'" + path + "'", 2},
        {"", 2},
    };
    for (const auto& c : cases) {
        const CommandRun run = cfgdoc(c.arguments);
        EXPECT_EQ(run.status, c.status) << c.arguments << "\n" << run.out;
        // Every refusal must print something, which may come from stderr.
        EXPECT_FALSE(run.out.empty()) << c.arguments;
    }
}

} // namespace
} // namespace vx::config

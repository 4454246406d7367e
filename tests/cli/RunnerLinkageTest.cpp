// The station runner runs on line PCs without a desktop: the built binary must load neither Qt
// Widgets nor Qt PrintSupport. Read from the dynamic loader's own list (ldd), which also holds
// what the runner's libraries pull in; the window's binary is the control that the list is read
// correctly.

#include "support/RunCommand.h"

#include <gtest/gtest.h>

#include <set>
#include <sstream>
#include <string>

namespace {

// The sonames of every shared library the loader maps for `binary` ("libQt6Core.so.6", ...).
std::set<std::string> LoadedLibraries(const std::string& binary, std::string& listing)
{
    const CommandRun run = RunCommand("ldd '" + binary + "' 2>&1");
    listing = run.out;
    std::set<std::string> names;
    if (run.status != 0)
        return names;
    std::istringstream lines(run.out);
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream words(line);
        std::string name;
        if (words >> name && name.rfind("lib", 0) == 0)
            names.insert(name.substr(0, name.find(".so")));
    }
    return names;
}

struct LinkageCase {
    const char* binary;
    bool widgets;  // loads libQt6Widgets and libQt6PrintSupport
};

class RunnerLinkageTest : public ::testing::TestWithParam<LinkageCase> {};

TEST_P(RunnerLinkageTest, LoadsQtWidgetsAndPrintSupportOnlyInTheWindow)
{
    const LinkageCase& c = GetParam();
    std::string listing;
    const std::set<std::string> loaded = LoadedLibraries(std::string(VEXMUND_BINARY_DIR "/bin/") + c.binary, listing);
    ASSERT_TRUE(loaded.count("libQt6Core")) << c.binary << ":\n" << listing;
    EXPECT_EQ(loaded.count("libQt6Gui"), 1u) << c.binary << ":\n" << listing;
    EXPECT_EQ(loaded.count("libQt6Widgets"), c.widgets ? 1u : 0u) << c.binary << ":\n" << listing;
    EXPECT_EQ(loaded.count("libQt6PrintSupport"), c.widgets ? 1u : 0u) << c.binary << ":\n" << listing;
}

INSTANTIATE_TEST_SUITE_P(Binaries, RunnerLinkageTest,
                         ::testing::Values(LinkageCase{"vexmund-cli", false}, LinkageCase{"vexmund", true}),
                         [](const ::testing::TestParamInfo<LinkageCase>& param) {
                             return std::string(param.param.widgets ? "Window" : "StationRunner");
                         });

} // namespace

// The runner's command line as a user types it, run as a process against the simulator daemon:
// which cameras a selection names (and what a name no camera holds does to the run), the lines
// refused before any camera is searched, the help and the version, and mistakes named for
// what they are.

#include "DaemonControl.h"
#include "camsim/ControlClient.h"
#include "camsim/DaemonProcess.h"
#include "cli/CliCommands.h"
#include "cli/CliOptions.h"
#include "cli/ProductionRecord.h"
#include "platform/NetGuard.h"
#include "support/RunCommand.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace {

class RunnerCommandLineTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(home.isValid());
        const std::string fleet = path("line.fleet");
        std::ofstream(fleet) << "localhost = 10.40.0.3\n[adapter eth0]\ndescription = Station adapter\n"
                                "address = 10.40.0.3 255.255.255.0\n"
                                "[camera]\nserial = VX0040\nmac = 02:00:00:06:00:40\nip = 10.40.0.140\n"
                                "gateway = 10.40.0.1\nreboot-ms = 500\n"
                                "[camera]\nserial = VX0041\nmac = 02:00:00:06:00:41\nip = 10.40.0.141\n"
                                "gateway = 10.40.0.1\nreboot-ms = 500\n";
        setenv("VEXMUND_TIME_SCALE", "0.05", 1);
        daemon = std::make_unique<vx::camsim::DaemonProcess>(
            std::vector<std::string>{"--fleet", fleet, "--duration", "300"});
        ASSERT_FALSE(daemon->address().empty()) << daemon->firstLine();
    }

    std::string path(const std::string& name) const { return home.path().toStdString() + "/" + name; }

    // The runner against the daemon, with exactly these arguments.
    CommandRun run(const std::string& arguments, const std::string& lab = {}) const
    {
        return RunCommand("VEXMUND_NET_GUARD=loopback VEXMUND_TIME_SCALE=0.05 VEXMUND_LAB=" +
                          (lab.empty() ? daemon->address() : lab) + " " VEXMUND_BINARY_DIR "/bin/vexmund-cli " +
                          arguments + " 2>&1");
    }
    // ... working in the test's folder.
    CommandRun cli(const std::string& arguments) const { return run(arguments + " --dir " + home.path().toStdString()); }

    std::string control(const std::string& line) const
    {
        return vx::test::DaemonControl(daemon->address(), line);
    }

    // A number of the simulator's state of a camera ("reboots", "logins-accepted").
    int counter(const std::string& serial, const std::string& name) const
    {
        const std::string state = control("state " + serial);
        const size_t at = state.find("\n" + name + "=");
        return at == std::string::npos ? -1 : std::stoi(state.substr(at + name.size() + 2));
    }

    static std::vector<std::string> lines(const std::string& file)
    {
        std::ifstream in(file);
        std::vector<std::string> all;
        for (std::string line; std::getline(in, line);)
            all.push_back(line);
        return all;
    }

    QTemporaryDir home;
    std::unique_ptr<vx::camsim::DaemonProcess> daemon;
};

bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// A listed serial number or address that no camera holds fails the run (exit 1, not 3: other
// cameras were found) with a not-found line; the cameras that exist get the command. Blanks
// around a list's items are not part of the names.
TEST_F(RunnerCommandLineTest, ACameraListedButNotFoundFailsTheRunWithItsLine)
{
    const struct {
        const char* arguments;
        int status;
        std::vector<std::string> outcomes; // "SERIAL-or-ADDRESS outcome", in record order
        int rebootsOf40, rebootsOf41;      // the simulator's counts after the run
    } cases[] = {
        {"reboot --serial 'VX0040, VX0999'", 1, {"VX0040 success", "VX0999 not-found"}, 1, 0},
        {"reboot --ip ' 10.40.0.141 ,10.40.0.250 '", 1, {"10.40.0.141 success", "10.40.0.250 not-found"}, 1, 1},
        {"reboot --serial VX0999", 1, {"VX0999 not-found"}, 1, 1},
        {"reboot --serial ' VX0040 , VX0041'", 0, {"VX0040 success", "VX0041 success"}, 2, 2},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments);
        const std::string record = path("record" + std::to_string(++n) + ".jsonl");
        const CommandRun result = cli(std::string(c.arguments) + " --record " + record);
        EXPECT_EQ(result.status, c.status) << result.out;
        const std::vector<std::string> all = lines(record);
        ASSERT_EQ(all.size(), c.outcomes.size()) << result.out;
        for (size_t i = 0; i < all.size(); ++i) {
            const std::string who = c.outcomes[i].substr(0, c.outcomes[i].find(' '));
            const std::string outcome = c.outcomes[i].substr(who.size() + 1);
            const bool address = who.find('.') != std::string::npos;
            EXPECT_TRUE(Has(all[i], std::string(address ? "\"address_before\":\"" : "\"serial\":\"") + who + "\""))
                << all[i];
            EXPECT_TRUE(Has(all[i], "\"outcome\":\"" + outcome + "\"")) << all[i];
            if (outcome == "not-found") {
                EXPECT_TRUE(Has(all[i], "\"reason\":\"not-found\"")) << all[i];
                EXPECT_TRUE(Has(result.out, (address ? "no camera with the address " : "no camera with the serial number ") +
                                                who + "\n"))
                    << result.out;
            }
        }
        EXPECT_EQ(counter("VX0040", "reboots"), c.rebootsOf40);
        EXPECT_EQ(counter("VX0041", "reboots"), c.rebootsOf41);
    }
}

// A line the runner cannot carry out is refused (exit 2) before it searches: no camera is
// logged in to, and no record is begun.
TEST_F(RunnerCommandLineTest, ALineWithoutASelectionOrWithASlipIsRefusedBeforeAnySearch)
{
    const struct {
        const char* arguments;
        const char* said;
    } cases[] = {
        {"reboot", "reboot needs a selection: --all, --serial S1,S2 or --ip A1,A2\n"},
        {"sync-time --on-timeout wait", "sync-time needs a selection"},
        {"set-ip", "set-ip needs a selection: --all, --serial S1,S2 or --ip A1,A2 (or --select-all-when-none)"},
        {"reboot --select-all-when-none", "reboot needs a selection: --all, --serial S1,S2 or --ip A1,A2 "
                                          "(--select-all-when-none answers set-ip's question only)"},
        {"upgrade fw.bin", "upgrade needs a selection"},
        {"reboot --serial 'VX0040,,VX0041'", "--serial \"VX0040,,VX0041\" has an empty item"},
        {"reboot --serial 'VX0040, '", "--serial \"VX0040, \" has an empty item"},
        {"reboot --ip ' '", "--ip \" \" has an empty item"},
        {"apply --sections 'Overlay,' --all", "--sections \"Overlay,\" has an empty item"},
        {"--watch --chain 'set-ip,,reboot'", "--chain \"set-ip,,reboot\" has an empty item"},
        {"--watch --chain 'apply:Overlay++Encode'", "\"apply:Overlay++Encode\" has an empty section"},
        {"reboot -all", "unknown option -all: did you mean --all?"},
        {"reboot --all -serial VX0040", "unknown option -serial: did you mean --serial?"},
        {"reboot --all -q", "unknown option: -q"},
    };
    for (const auto& c : cases) {
        const CommandRun result = cli(std::string(c.arguments) + " --record " + path("record.jsonl"));
        EXPECT_EQ(result.status, 2) << c.arguments << "\n" << result.out;
        EXPECT_TRUE(Has(result.out, std::string("vexmund-cli: ") + c.said)) << c.arguments << "\n" << result.out;
        EXPECT_TRUE(Has(result.out, "vexmund-cli help COMMAND")) << result.out; // the usage follows
    }
    for (const char* camera : {"VX0040", "VX0041"}) {
        EXPECT_EQ(counter(camera, "logins-accepted"), 0) << camera;
        EXPECT_EQ(counter(camera, "reboots"), 0) << camera;
    }
    EXPECT_FALSE(std::ifstream(path("record.jsonl")).good());
}

// The help is made from the tables the parser checks against: every command, option, chain
// step, exit status, record field (as a record writes them) and environment variable is in it.
TEST_F(RunnerCommandLineTest, HelpListsEverythingTheLineTakes)
{
    const CommandRun help = run("--help");
    EXPECT_EQ(help.status, 0) << help.out;
    for (const vx::cli::CommandSpec& command : vx::cli::Commands()) {
        EXPECT_TRUE(Has(help.out, std::string("\n  ") + command.name + (*command.arguments ? " " : "") +
                                      command.arguments))
            << command.name;
        if (command.step()) {
            EXPECT_TRUE(Has(help.out, std::string(" ") + command.chainForm)) << command.chainForm;
        }
    }
    for (const vx::cli::OptionSpec& option : vx::cli::Options())
        EXPECT_TRUE(Has(help.out, std::string("\n  ") + option.name)) << option.name;
    for (const char* status : {"\n  0 ", "\n  1 ", "\n  2 ", "\n  3 "})
        EXPECT_TRUE(Has(help.out, status)) << status;
    for (const char* variable : {"VEXMUND_LAB=", "VEXMUND_NET_GUARD=", "VEXMUND_TIME_SCALE=", "VEXMUND_DISCOVERY_PORT="})
        EXPECT_TRUE(Has(help.out, variable)) << variable;
    // The fields a record writes, from the CSV header of a new record.
    vx::cli::ProductionRecord record;
    std::string error;
    ASSERT_TRUE(record.open(path("fields.csv"), error)) << error;
    const std::vector<std::string> header = lines(path("fields.csv"));
    ASSERT_EQ(header.size(), 1u);
    std::istringstream fields(header[0]);
    int count = 0;
    for (std::string field; std::getline(fields, field, ','); ++count)
        EXPECT_TRUE(Has(help.out, field)) << field;
    EXPECT_GE(count, 16);

    // "help" alone and "-h" are the same help.
    EXPECT_EQ(run("help").out, help.out);
    EXPECT_EQ(run("-h").out, help.out);
}

TEST_F(RunnerCommandLineTest, CommandHelpShowsItsArgumentsAndOptions)
{
    const struct {
        const char* arguments;
        std::vector<const char*> shows;
        std::vector<const char*> hides; // what belongs to other commands
    } cases[] = {
        {"reboot --help", {"usage: vexmund-cli reboot SELECTION [OPTIONS]", "--serial S1,S2", "--record FILE",
                           "as a step of --chain: reboot"}, {"--sections", "--on-timeout", "arguments:"}},
        {"help upload", {"usage: vexmund-cli upload audio|config FILE SELECTION", "arguments: audio|config FILE",
                         "upload:audio|config:FILE"}, {"--sections", "--pdf"}},
        {"set-ip --all --help", {"--select-all-when-none", "--on-timeout wait|give-up"}, {"--sections"}},
        {"help apply", {"--sections LIST"}, {"--on-timeout"}},
        {"help label", {"--pdf OUT", "--serial"}, {"as a step of --chain", "--record"}},
    };
    for (const auto& c : cases) {
        const CommandRun result = run(c.arguments);
        EXPECT_EQ(result.status, 0) << c.arguments << "\n" << result.out;
        for (const char* part : c.shows)
            EXPECT_TRUE(Has(result.out, part)) << c.arguments << " lacks " << part << "\n" << result.out;
        for (const char* part : c.hides)
            EXPECT_FALSE(Has(result.out, part)) << c.arguments << " shows " << part << "\n" << result.out;
    }
    const CommandRun unknown = run("help bogus");
    EXPECT_EQ(unknown.status, 2) << unknown.out;
    EXPECT_TRUE(Has(unknown.out, "unknown command: bogus")) << unknown.out;
}

// The version is the project's, as CMake holds it.
TEST_F(RunnerCommandLineTest, VersionIsTheProjectsVersion)
{
    std::ifstream cmake(VEXMUND_SOURCE_DIR "/CMakeLists.txt");
    std::stringstream text;
    text << cmake.rdbuf();
    std::smatch match;
    const std::string project = text.str();
    ASSERT_TRUE(std::regex_search(project, match, std::regex(R"(project\(Vexmund VERSION ([0-9.]+))")));
    const CommandRun version = run("--version");
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out, "vexmund-cli " + match[1].str() + "\n");
}

// A folder that is not there and a lab simulator that does not answer are said as such,
// before any camera is touched.
TEST_F(RunnerCommandLineTest, AMissingFolderAndASilentSimulatorAreNamed)
{
    // A port nothing listens on: bound (so no one else takes it) but not listening.
    const int socket = ::socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_GE(socket, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::bind(socket, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    socklen_t length = sizeof address;
    ASSERT_EQ(::getsockname(socket, reinterpret_cast<sockaddr*>(&address), &length), 0);
    const std::string silent = "127.0.0.1:" + std::to_string(ntohs(address.sin_port));

    std::ofstream(path("plain.txt")) << "a file";
    const struct {
        std::string arguments;
        std::string lab;
        int status;
        std::string said;
    } cases[] = {
        {"reboot --all --dir " + path("nonexistent"), {}, 2, "the folder " + path("nonexistent") + " does not exist"},
        {"reboot --all --dir " + path("plain.txt"), {}, 2, path("plain.txt") + " is not a folder"},
        {"reboot --all --dir " + home.path().toStdString(), silent, 3,
         "the camera simulator at " + silent + " (VEXMUND_LAB) does not answer"},
        {"scan --dir " + home.path().toStdString(), "localhost:1", 3, "VEXMUND_LAB=localhost:1 is not HOST:PORT of the camera simulator"},
    };
    for (const auto& c : cases) {
        const CommandRun result = run(c.arguments, c.lab);
        EXPECT_EQ(result.status, c.status) << c.arguments << "\n" << result.out;
        EXPECT_TRUE(Has(result.out, "vexmund-cli: " + c.said + "\n")) << c.arguments << "\n" << result.out;
        EXPECT_FALSE(Has(result.out, "another runner")) << result.out;
        EXPECT_FALSE(Has(result.out, "网卡")) << result.out; // not "no adapter"
    }
    ::close(socket);
    EXPECT_EQ(counter("VX0040", "logins-accepted"), 0);
}

} // namespace

#pragma once
// The runner's bench: a fleet of cameras on the simulator daemon, the runner started as a user
// starts it, and the simulator's control channel to read what the cameras hold.

#include "DaemonControl.h"
#include "camsim/ControlClient.h"
#include "camsim/DaemonProcess.h"
#include "platform/NetGuard.h"
#include "settings/SettingsFile.h"
#include "support/RunCommand.h"

#include <gtest/gtest.h>

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

#include <QTemporaryDir>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>
#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

class StationRunnerTest : public ::testing::Test {
protected:
    static constexpr const char* TimeScale = "0.05";

    void SetUp() override
    {
        ASSERT_TRUE(home.isValid());
        const std::string fleet = path("bench.fleet");
        std::ofstream out(fleet);
        out << "localhost = 10.40.0.3\n[adapter eth0]\ndescription = Station adapter\naddress = 10.40.0.3 255.255.255.0\n";
        for (int i = 1; i <= cameraCount(); ++i)
            out << "[camera]\nserial = ST" << i << "\nmac = 02:00:00:03:00:0" << i << "\nip = 10.40.0."
                << (i == 4 ? 103 : 100 + i) // a fourth camera shares the third one's address
                << "\ngateway = 10.40.0.1\nreboot-ms = 500\ncloud-id = CIDST" << i << "\n"
                << (i == 2 ? "faults = refuse-login\n" : "") << cameraExtras(i);
        out << extraCameras();
        out.close();
        // The daemon's clock runs on the runner's time scale (it reads the variable at start).
        setenv("VEXMUND_TIME_SCALE", TimeScale, 1);
        daemon = std::make_unique<vx::camsim::DaemonProcess>(
            std::vector<std::string>{"--fleet", fleet, "--duration", "300"});
        ASSERT_FALSE(daemon->address().empty()) << daemon->firstLine();
    }

    virtual int cameraCount() const { return 3; }
    // Further camera blocks of the fleet file.
    virtual std::string extraCameras() const { return {}; }
    // More fleet lines for camera i (1-based).
    virtual std::string cameraExtras(int) const { return {}; }

    std::string path(const char* name) const { return home.path().toStdString() + "/" + name; }

    std::string environment() const
    {
        return std::string("VEXMUND_NET_GUARD=loopback VEXMUND_TIME_SCALE=") + TimeScale +
               " VEXMUND_LAB=" + daemon->address();
    }

    CommandRun cli(const std::string& arguments) const
    {
        return RunCommand(environment() + " " VEXMUND_BINARY_DIR "/bin/vexmund-cli " + arguments + " --dir " +
                          home.path().toStdString() + " 2>&1");
    }

    // The runner in the station mode, in the background: its standard output and error go to
    // `output`. Ended by stopWatch.
    pid_t startWatch(const std::string& arguments, const std::string& output) const
    {
        const std::string command = std::string(VEXMUND_BINARY_DIR "/bin/vexmund-cli --watch ") + arguments +
                                    " --dir " + home.path().toStdString();
        const pid_t runner = ::fork();
        if (runner == 0) {
            const std::string shell = "exec env " + environment() + " " + command + " > " + output + " 2>&1";
            ::execl("/bin/sh", "sh", "-c", shell.c_str(), static_cast<char*>(nullptr));
            ::_exit(127);
        }
        return runner;
    }

    // Asks the runner to stop (as an operator's Ctrl+C would) and gives its exit status; -1 when
    // it did not end normally.
    static int stopWatch(pid_t runner)
    {
        ::kill(runner, SIGTERM);
        int status = 0;
        if (::waitpid(runner, &status, 0) != runner || !WIFEXITED(status))
            return -1;
        return WEXITSTATUS(status);
    }

    // Waits (bounded: 60 s) until `done` holds, looking every 10 ms.
    static bool waitFor(const std::function<bool()>& done)
    {
        for (int i = 0; i < 6000; ++i) {
            if (done())
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return done();
    }

    // One command over the simulator's control channel.
    std::string control(const std::string& line) const
    {
        return vx::test::DaemonControl(daemon->address(), line);
    }

    // config.dat beside the runner: the creation defaults, with the title overlay applied.
    void writeSettings(const char* title) const
    {
        vx::settings::SettingsFile file(home.path().toStdString());
        file.settings().overlay.apply = 1;
        std::strncpy(file.settings().overlay.Title, title, sizeof file.settings().overlay.Title - 1);
        ASSERT_EQ(file.SaveSettings(), vx::settings::kSettingsSaved);
    }

    static std::string read(const std::string& file)
    {
        std::ifstream in(file);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    static std::vector<std::string> lines(const std::string& file)
    {
        std::istringstream text(read(file));
        std::vector<std::string> all;
        for (std::string line; std::getline(text, line);)
            all.push_back(line);
        return all;
    }

    QTemporaryDir home;
    std::unique_ptr<vx::camsim::DaemonProcess> daemon;
};

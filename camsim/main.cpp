// camsim: the camera simulator daemon.
//   camsim [--fleet FILE] [--listen HOST:PORT] [--duration SECONDS] [--package-room-mib MIB]
//   camsim --control HOST:PORT COMMAND...
// Serves a fleet on a loopback address (lab mode) and prints "ready HOST:PORT", then
// "web HOST:PORT" (the cameras' web pages) and "onvif HOST:PORT" (the UDP port that answers
// WS-Discovery probes) once it does;
// ends after the duration (wall seconds, default 3600), on SIGINT/SIGTERM or on a "shutdown"
// command of the control channel. --package-room-mib sets how many MiB of firmware packages
// the simulator holds at once over all cameras (default 4096), for runs of many large packages.

#include "camsim/ControlClient.h"
#include "camsim/Fleet.h"
#include "camsim/Simulator.h"
#include "platform/NetGuard.h"
#include "sdk/netsdk/Transport.h"

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>

namespace {

int usage()
{
    std::fprintf(stderr, "usage: camsim [--fleet FILE] [--listen HOST:PORT] [--duration SECONDS] [--package-room-mib MIB]\n"
                         "       camsim --control HOST:PORT COMMAND...\n");
    return 2;
}

int runControl(const std::string& address, int argc, char** argv, int first)
{
    uint32_t ip = 0;
    uint16_t port = 0;
    if (!vx::netsdk::ParseHostPort(address, ip, port) || first >= argc)
        return usage();
    std::string line;
    for (int i = first; i < argc; ++i)
        line += (line.empty() ? "" : " ") + std::string(argv[i]);
    vx::camsim::ControlClient client;
    if (!client.connect(ip, port)) {
        std::fprintf(stderr, "camsim: cannot reach %s\n", address.c_str());
        return 1;
    }
    const std::string answer = client.command(line);
    std::fputs(answer.c_str(), stdout);
    if (answer.empty() || answer.back() != '\n')
        std::fputc('\n', stdout);
    return answer.rfind("ok", 0) == 0 ? 0 : 1;
}

} // namespace

int main(int argc, char** argv)
{
    if (!vx::platform::NetGuardSettingAccepted("camsim"))
        return 2;
    std::string fleetFile, listen = "127.0.0.1:0";
    long duration = 3600;
    vx::camsim::SimulatorOptions options;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--control" && i + 1 < argc)
            return runControl(argv[i + 1], argc, argv, i + 2);
        if (arg == "--fleet" && i + 1 < argc) {
            fleetFile = argv[++i];
        } else if (arg == "--listen" && i + 1 < argc) {
            listen = argv[++i];
        } else if (arg == "--duration" && i + 1 < argc) {
            char* end = nullptr;
            duration = std::strtol(argv[++i], &end, 10);
            if (!end || *end || duration <= 0 || duration > 7 * 24 * 3600)
                return usage();
        } else if (arg == "--package-room-mib" && i + 1 < argc) {
            char* end = nullptr;
            const long long mib = std::strtoll(argv[++i], &end, 10);
            if (!end || *end || mib <= 0 || mib > (1ll << 20))
                return usage();
            options.packageRoomBytes = static_cast<uint64_t>(mib) << 20;
        } else {
            return usage();
        }
    }
    const bool anyPort = listen.size() > 2 && listen.compare(listen.size() - 2, 2, ":0") == 0;
    uint32_t ip = 0;
    uint16_t port = 0;
    if (anyPort ? !vx::netsdk::ParseHostPort(listen.substr(0, listen.size() - 2) + ":1", ip, port)
                : !vx::netsdk::ParseHostPort(listen, ip, port))
        return usage();
    if (!vx::platform::IsLoopbackAddress(ip)) {
        std::fprintf(stderr, "camsim: listens on loopback addresses only\n");
        return 2;
    }
    options.listenIp = ip;
    options.listenPort = anyPort ? 0 : port;

    vx::camsim::FleetSpec fleet;
    if (fleetFile.empty()) {
        fleet = vx::camsim::DefaultFleet();
    } else {
        std::string error;
        if (!vx::camsim::LoadFleetFile(fleetFile, fleet, error)) {
            std::fprintf(stderr, "camsim: %s: %s\n", fleetFile.c_str(), error.c_str());
            return 1;
        }
    }

    // Signals are taken by this thread only, through sigtimedwait.
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    sigaddset(&signals, SIGUSR1);
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);
    std::signal(SIGPIPE, SIG_IGN);

    vx::camsim::Simulator simulator(std::move(fleet), options);
    const pthread_t mainThread = pthread_self();
    simulator.setShutdownHandler([mainThread] { pthread_kill(mainThread, SIGUSR1); });
    std::string error;
    if (!simulator.start(error)) {
        std::fprintf(stderr, "camsim: %s\n", error.c_str());
        return 1;
    }
    // "ready" stays the first line (DaemonProcess reads it); the web and onvif lines leave in
    // the same write, so whoever has seen "ready" finds them too.
    std::printf("ready %s\nweb %s\nonvif %s\n", simulator.labAddress().c_str(), simulator.webAddress().c_str(),
                simulator.onvifAddress().c_str());
    std::fflush(stdout);

    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(duration);
    while (true) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            break;
        timespec wait{static_cast<time_t>(left.count() / 1000), static_cast<long>(left.count() % 1000) * 1000000L};
        const int taken = sigtimedwait(&signals, nullptr, &wait);
        if (taken == SIGINT || taken == SIGTERM || taken == SIGUSR1)
            break;
    }
    simulator.stop();
    return 0;
}

#pragma once
// What the video benchmarks share: the tool's core against an in-process simulator at real
// time with every camera logged in, waits that keep the UI loop running, the UI loop's longest
// gap, the latencies of painted pictures, and the process's resident memory.

#include "access/HeadlessWindowPort.h"
#include "access/WindowState.h"
#include "core/ToolCore.h"
#include "camsim/LabFleets.h"
#include "camsim/Simulator.h"
#include "platform/Clock.h"
#include "platform/NetGuard.h"
#include "sdk/player/Player.h"
#include "sdk/player/VideoTarget.h"

#include <QApplication>
#include <QEventLoop>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <vector>

namespace vx::bench {

// Runs the UI event loop until the condition holds (looked at every 10 ms) or the wall time has
// passed. A real event loop, as the tool's windows run: it sleeps while nothing is due. (A loop
// of processEvents calls returned at once when nothing was pending and spun the UI thread at a
// whole core, beside the decoders and the simulator on a machine of two.)
inline bool RunUntil(const std::function<bool()>& condition, int wallMs)
{
    if (condition())
        return true;
    QEventLoop loop;
    QTimer check;
    QObject::connect(&check, &QTimer::timeout, &loop, [&] {
        if (condition())
            loop.quit();
    });
    QTimer deadline;
    deadline.setSingleShot(true);
    QObject::connect(&deadline, &QTimer::timeout, &loop, &QEventLoop::quit);
    check.start(10);
    deadline.start(wallMs);
    loop.exec();
    return condition();
}

inline double ResidentMiB()
{
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return static_cast<double>(resident) * 4096.0 / (1024.0 * 1024.0);
}

inline int64_t SteadyNowNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Per cent of the received frames painted during a window. A picture of a block received just
// before the window may be painted inside it, so the count is capped at the frames received.
inline double PaintedShare(uint64_t painted, uint64_t received)
{
    return received ? 100.0 * static_cast<double>(std::min(painted, received)) / static_cast<double>(received) : 0;
}

// The UI loop's longest gap while it runs: a 5 ms timer that notes how late it comes.
class UiGapMeter final {
public:
    UiGapMeter()
    {
        m_tick.setTimerType(Qt::PreciseTimer);
        QObject::connect(&m_tick, &QTimer::timeout, [this] {
            m_longestMs = std::max(m_longestMs, static_cast<double>(m_since.nsecsElapsed()) / 1e6);
            m_since.restart();
        });
        m_since.start();
        m_tick.start(5);
    }
    double longestMs() const { return m_longestMs; }

private:
    QTimer m_tick;
    QElapsedTimer m_since;
    double m_longestMs = 0;
};

// Milliseconds from a block's arrival to its picture painted, one per painted picture.
class PaintLatencies final {
public:
    std::function<void(const vx::player::Picture&)> observer()
    {
        return [this](const vx::player::Picture& p) {
            m_ms.push_back(static_cast<double>(SteadyNowNs() - p.arrivalNs) / 1e6);
        };
    }
    double p99()
    {
        std::sort(m_ms.begin(), m_ms.end());
        return m_ms.empty() ? 0 : m_ms[m_ms.size() * 99 / 100];
    }

private:
    std::vector<double> m_ms;
};

// Starts a simulator of `fleet` and the tool's core against it, searches, and runs `body` with
// the core, the SDK devices logged in (in row order) and the simulator. False when the
// simulator did not start or fewer than `sdkCameras` cameras logged in.
inline bool WithLabCore(vx::camsim::FleetSpec fleet, int sdkCameras,
                        const std::function<void(vx::core::ToolCore&, const std::vector<DevicePtr>&, vx::camsim::Simulator&)>& body)
{
    vx::camsim::Simulator sim(std::move(fleet));
    std::string error;
    if (!sim.start(error)) {
        std::printf("simulator: %s\n", error.c_str());
        return false;
    }
    setenv("VEXMUND_LAB", sim.labAddress().c_str(), 1);
    QTemporaryDir settingsDir;
    vx::access::WindowState state;
    vx::access::HeadlessWindowPort port;
    bool ran = false;
    {
        vx::core::ToolCore core(port, state, settingsDir.path().toStdString());
        port.rowUpdateHandler = [&core](const vx::access::RowUpdate& u) { core.discovery().ApplyRowUpdate(u); };
        port.notificationHandler = [&core](const vx::access::WindowNotification& n) { core.handleNotification(n); };
        core.discovery().setSearchTimeSeconds(5);
        std::vector<DevicePtr> devices;
        if (core.start() == 0 && core.startFirstSearch() && RunUntil([&] { return port.commandsFinished > 0; }, 300000)) {
            vx::discovery::DeviceTable& table = core.table();
            for (int row = 0; row < table.RowCount(); ++row)
                if (DevicePtr d = table.RowDevice(row); d && d->sessionHandle.load() > 0)
                    devices.push_back(d);
        }
        if (static_cast<int>(devices.size()) < sdkCameras) {
            std::printf("only %zu of %d cameras logged in\n", devices.size(), sdkCameras);
        } else {
            body(core, devices, sim);
            ran = true;
        }
        core.stop();
    }
    unsetenv("VEXMUND_LAB");
    sim.stop();
    return ran;
}

// The same with `cameras` numbered SDK cameras.
inline bool WithLabCore(int cameras,
                        const std::function<void(vx::core::ToolCore&, const std::vector<DevicePtr>&, vx::camsim::Simulator&)>& body)
{
    return WithLabCore(vx::camsim::NumberedLabFleet(cameras), cameras, body);
}

// The application of a video benchmark: it times every event it dispatches on the UI thread and
// keeps the slowest, so a long gap of the event loop can be told by what held it.
class TimedApplication final : public QApplication {
public:
    using QApplication::QApplication;
    bool notify(QObject* receiver, QEvent* event) override
    {
        if (m_depth++ > 0) {
            const bool handled = QApplication::notify(receiver, event);
            --m_depth;
            return handled;
        }
        QElapsedTimer timer;
        timer.start();
        const int type = event->type();
        const char* name = receiver->metaObject()->className();
        const bool handled = QApplication::notify(receiver, event);
        const double ms = static_cast<double>(timer.nsecsElapsed()) / 1e6;
        --m_depth;
        if (ms > m_slowest.ms)
            m_slowest = {ms, type, name};
        return handled;
    }
    struct Slowest {
        double ms = 0;
        int type = 0;
        const char* receiver = "";
    };
    // The slowest event since the last call, then forgotten.
    Slowest takeSlowest()
    {
        const Slowest s = m_slowest;
        m_slowest = {};
        return s;
    }

private:
    int m_depth = 0;
    Slowest m_slowest;
};

// "slowest UI event: N ms (event type T to CLASS)" for the events since the last call.
inline void PrintSlowestEvent()
{
    auto* app = dynamic_cast<TimedApplication*>(QCoreApplication::instance());
    if (!app)
        return;
    const TimedApplication::Slowest slowest = app->takeSlowest();
    std::printf("slowest UI event: %.1f ms (event type %d to %s)\n", slowest.ms, slowest.type, slowest.receiver);
}

// main() of a video benchmark: offscreen widgets, the loopback guard, real time, the player;
// `run` gets the seconds to measure (the variable `secondsVariable`, default 15) and says
// whether it could take its figures (exit 0, else 1).
inline int VideoBenchMain(int argc, char** argv, const char* secondsVariable, const std::function<bool(int)>& run)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    setenv("VEXMUND_NET_GUARD", "loopback", 1);
    vx::platform::SetNetGuardLoopbackOnly(true);
    vx::platform::SetTimeScale(1.0);
    TimedApplication app(argc, argv);
    IP_ZKW_Init();
    const char* secondsText = std::getenv(secondsVariable);
    return run(secondsText ? std::max(1, std::atoi(secondsText)) : 15) ? 0 : 1;
}

} // namespace vx::bench

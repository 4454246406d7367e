// Row updates on the user-interface thread: a list of 1000 rows receives 100 000 status-text
// updates posted by 4 background threads, through the same path as the main window (the row
// update poster's queue, drained in slices on the UI thread into the device table, shown by
// the device list view). Reports the
// updates applied per second and the longest gap of the event loop (a 1 ms probe timer).
#include "access/HeadlessWindowPort.h"
#include "access/WindowEvents.h"
#include "access/WindowState.h"
#include "bench/BenchReport.h"
#include "device/DeviceRecord.h"
#include "discovery/DiscoveryCore.h"
#include "sdk/netsdk/SearchRecord.h"
#include "discovery/ui/CReportCtrl.h"
#include "platform/NetGuard.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <thread>
#include <vector>

int main(int argc, char** argv)
{
    // The final 0 keeps a platform already set in the environment; otherwise the widgets render
    // offscreen with no display.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    vx::platform::SetNetGuardLoopbackOnly(true);
    QApplication app(argc, argv);

    constexpr int Rows = 1000;
    constexpr int Threads = 4;
    constexpr int UpdatesPerThread = 25000;
    constexpr int Total = Threads * UpdatesPerThread;

    vx::access::HeadlessWindowPort port;
    vx::access::WindowState state;
    vx::access::DeviceAccess access(port, state);
    vx::discovery::DiscoveryCore core(access);
    std::atomic<int> applied{0};
    // Each update the port delivers goes through the core into the table and bumps the counter the
    // drain loop below waits on.
    port.rowUpdateHandler = [&](const vx::access::RowUpdate& update) {
        core.ApplyRowUpdate(update);
        applied.fetch_add(1, std::memory_order_relaxed);
    };

    vx::discovery::DeviceTable& table = core.table();
    std::vector<DevicePtr> devices;
    for (int i = 0; i < Rows; ++i) {
        SearchRecord found{};
        std::snprintf(found.ipAddress, sizeof found.ipAddress, "192.168.%d.%d", 1 + i / 250, 1 + i % 250);
        DevicePtr device = table.CreateRecord(found);
        const int row = table.InsertRow(i, QString::fromLatin1(found.ipAddress), QString());
        table.SetRowDevice(row, device);
        devices.push_back(device);
    }

    vx::discovery::CReportCtrl view;
    view.setModel(&table);
    view.resize(1200, 700);
    view.show();
    // Lets the view lay out and paint once before timing starts.
    app.processEvents();

    qint64 longestGapNs = 0;
    QElapsedTimer sinceTick;
    QTimer probe;
    probe.setTimerType(Qt::PreciseTimer);
    QObject::connect(&probe, &QTimer::timeout, [&] {
        // Each firing records the time since the previous one; the largest is the longest
        // event-loop gap.
        longestGapNs = std::max(longestGapNs, sinceTick.nsecsElapsed());
        sinceTick.restart();
    });

    const QString texts[] = {QStringLiteral("登录成功"), QStringLiteral("正在升级"), QStringLiteral("设备重启，尝试登录")};
    QElapsedTimer clock;
    clock.start();
    sinceTick.start();
    probe.start(1);
    std::vector<std::thread> posters;
    for (int t = 0; t < Threads; ++t) {
        posters.emplace_back([&, t] {
            for (int i = 0; i < UpdatesPerThread; ++i) {
                // 25000 is a multiple of 1000, so each thread walks rows 0 to 999 twenty-five
                // times and each row gets 100 updates in all.
                const DevicePtr& device = devices[static_cast<size_t>((t * UpdatesPerThread + i) % Rows)];
                // Column 3 gets texts such as "登录成功 42(s)" for i = 42, cycling the three texts
                // with a count of 0 to 99.
                access.rows().postCellText(device, 3, QStringLiteral("%1 %2(s)").arg(texts[i % 3]).arg(i % 100));
            }
        });
    }
    // Processing for at most 50 ms per call lets the loop recheck the counter; the probe timer and
    // the queued updates run inside these calls.
    while (applied.load(std::memory_order_relaxed) < Total)
        app.processEvents(QEventLoop::AllEvents, 50);
    // Time is taken once every update is applied and before the join, so thread shutdown stays out
    // of the rate.
    const double seconds = static_cast<double>(clock.nsecsElapsed()) / 1e9;
    probe.stop();
    for (std::thread& t : posters)
        t.join();

    std::printf("row updates: %d rows, %d updates from %d threads\n", Rows, Total, Threads);
    // Goals are at least 50000 updates per second and a longest gap of at most 50 ms; the exit
    // status stays 0 either way.
    vx::bench::ReportFigure("  applied per second", Total / seconds, "", vx::bench::Goal::AtLeast, 50000);
    vx::bench::ReportFigure("  longest event-loop gap", static_cast<double>(longestGapNs) / 1e6, " ms",
                            vx::bench::Goal::AtMost, 50);
    return 0;
}

/*
 * Runs the tool's core headless against an in-process camera simulator, and drives Qt's event loop
 * from the test thread while waiting. startLab brings things up in order: the Qt application, a
 * loopback-only network guard, scaled time, the simulator, the lab address variables and the core
 * on a headless port whose row updates feed the discovery table. TearDown undoes this in reverse
 * order. The other helpers search, wait for reads and look up rows by serial number.
 */
#include "support/CoreLab.h"

#include "device/DeviceRecord.h"
#include "platform/Clock.h"
#include "platform/NetGuard.h"

#include <QCoreApplication>

#include <chrono>
#include <cstdlib>
#include <thread>

namespace vx::test {

void EnsureCoreApp()
{
    static int argc = 1;
    static char name[] = "vexmund-core-test";
    static char* argv[] = {name, nullptr};
    if (!QCoreApplication::instance())
        new QCoreApplication(argc, argv); // kept to the end of the process
}

bool RunUntil(const std::function<bool()>& condition, int wallMs)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(wallMs);
    for (;;) {
        // Events are processed before each check, so a condition met by queued events returns on
        // the first pass; otherwise the loop checks about once per millisecond until the deadline,
        // 30000 ms by default.
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        if (condition())
            return true;
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

void CoreLab::startLab(camsim::FleetSpec fleet, double timeScale, bool onvifSearch)
{
    EnsureCoreApp();
    vx::platform::SetNetGuardLoopbackOnly(true);
    vx::platform::SetTimeScale(timeScale);
    sim = std::make_unique<camsim::Simulator>(std::move(fleet));
    std::string error;
    // A failed start ends startLab at once with the simulator's error text, before any environment
    // variable or core is set up.
    ASSERT_TRUE(sim->start(error)) << error;
    setenv("VEXMUND_LAB", sim->labAddress().c_str(), 1);
    if (onvifSearch)
        setenv("VEXMUND_ONVIF_LAB", sim->onvifAddress().c_str(), 1);
    port = std::make_unique<vx::access::HeadlessWindowPort>();
    core = std::make_unique<vx::core::ToolCore>(*port, state, settingsDir.path().toStdString());
    // Each row update is applied to the discovery table, so the cell reads used by rowOf and cell
    // see it.
    port->rowUpdateHandler = [this](const vx::access::RowUpdate& update) {
        core->discovery().ApplyRowUpdate(update);
    };
    port->notificationHandler = [this](const vx::access::WindowNotification& n) { core->handleNotification(n); };
    core->discovery().setSearchTimeSeconds(5);
    ASSERT_EQ(core->start(), 0);
}

void CoreLab::TearDown()
{
    // The core is reset before the port it was built on, and the simulator is stopped last.
    core.reset();
    port.reset();
    unsetenv("VEXMUND_LAB");
    unsetenv("VEXMUND_ONVIF_LAB");
    if (sim)
        sim->stop();
}

void CoreLab::recordStatusTexts(std::function<void(const std::string& serial, const QString& text)> record)
{
    // The replacement handler still applies every update to the table first, then passes only
    // status-column texts to record, together with the row's serial number.
    port->rowUpdateHandler = [this, record = std::move(record)](const vx::access::RowUpdate& update) {
        core->discovery().ApplyRowUpdate(update);
        if (update.column() == vx::access::StatusColumn)
            record(RecordText(*update.device(), update.device()->serialNumber), update.text());
    };
}

void CoreLab::searchAndWait()
{
    // The count is taken before the search starts, so only a command that finishes after this
    // point ends the wait.
    const int finishedBefore = port->commandsFinished;
    ASSERT_TRUE(core->startFirstSearch());
    ASSERT_TRUE(RunUntil([&] { return port->commandsFinished > finishedBefore; })) << "search did not finish";
    // Once the search is over, no busy or search-login count may remain.
    EXPECT_EQ(state.busy.load(), 0);
    EXPECT_EQ(state.searchLogin.load(), 0);
}

void CoreLab::waitForReads()
{
    vx::discovery::DeviceTable& table = core->table();
    RunUntil([&] {
        for (int row = 0; row < table.RowCount(); ++row) {
            DevicePtr d = table.RowDevice(row);
            // A logged-in row with column 4 or 6 still empty has reads outstanding; the wait also
            // needs the version queue to be empty.
            if (d && d->loginState == LoginState::LoggedIn &&
                (table.GetCellText(row, 4).isEmpty() || table.GetCellText(row, 6).isEmpty()))
                return false;
        }
        return core->access().versionQueue().size() == 0;
    });
}

void CoreLab::tickAll()
{
    for (int row = 0; row < core->table().RowCount(); ++row)
        core->table().SetTicked(row, true);
}

camsim::CameraSnapshot CoreLab::camera(const std::string& serial) const
{
    camsim::CameraSnapshot snapshot;
    EXPECT_TRUE(sim->snapshot(static_cast<size_t>(sim->findCamera(serial)), snapshot)) << serial;
    return snapshot;
}

int CoreLab::rowOf(const std::string& serial) const
{
    vx::discovery::DeviceTable& table = core->table();
    for (int row = 0; row < table.RowCount(); ++row)
        if (table.GetCellText(row, 8) == QString::fromStdString(serial))
            return row;
    return -1;
}

QString CoreLab::cell(const std::string& serial, int column) const
{
    return core->table().GetCellText(rowOf(serial), column);
}

DevicePtr CoreLab::device(const std::string& serial) const { return core->table().RowDevice(rowOf(serial)); }

} // namespace vx::test

#pragma once
// The start of a screenshot walk: the offscreen platform, the loopback guard and scaled time,
// a temporary executable directory, the in-process simulator with the given fleet (the SDK's
// lab mode pointed at it) and the main window, shown, once its first search has settled.

#include "access/HeadlessWindowPort.h"
#include "app/CVexmundDlg.h"
#include "core/IniSettings.h"
#include "camsim/Simulator.h"
#include "platform/Clock.h"
#include "platform/NetGuard.h"
#include "tests/screens/ScreenWalk.h"

#include <QSignalSpy>
#include <QTemporaryDir>

#include <cstdio>
#include <memory>

namespace vx::screens {

class LabWindow {
public:
    // `program` names the walk in its messages.
    LabWindow(const char* program, camsim::FleetSpec fleet, double timeScale)
        : m_sim(std::move(fleet))
    {
        vx::platform::SetNetGuardLoopbackOnly(true);
        vx::platform::SetTimeScale(timeScale);
        std::string error;
        if (!m_sim.start(error)) {
            std::fprintf(stderr, "%s: simulator: %s\n", program, error.c_str());
            return;
        }
        qputenv("VEXMUND_LAB", QByteArray::fromStdString(m_sim.labAddress()));
        m_window = std::make_unique<vx::app::CVexmundDlg>(m_settings, m_home.path().toStdString(), &m_prompts);
        QSignalSpy settled(m_window.get(), &vx::app::CVexmundDlg::firstSearchSettled);
        m_window->show();
        m_ready = RunUntil([&] { return settled.count() > 0; }, 120000);
    }
    ~LabWindow()
    {
        if (m_window)
            m_window->close();
        m_window.reset();
        m_sim.stop();
    }
    LabWindow(const LabWindow&) = delete;
    LabWindow& operator=(const LabWindow&) = delete;

    // False when the simulator did not start or the first search never settled.
    bool ready() const { return m_ready; }
    vx::app::CVexmundDlg& window() { return *m_window; }
    camsim::Simulator& sim() { return m_sim; }
    vx::access::RecordingPrompts& prompts() { return m_prompts; }
    // The executable directory of the walk (a temporary folder).
    QString home() const { return m_home.path(); }

private:
    QTemporaryDir m_home;
    camsim::Simulator m_sim;
    vx::core::IniSettings m_settings;
    vx::access::RecordingPrompts m_prompts;
    std::unique_ptr<vx::app::CVexmundDlg> m_window;
    bool m_ready = false;
};

} // namespace vx::screens

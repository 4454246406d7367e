#pragma once
// The application object: reads "Config.ini", selects the language and runs the main
// window modally; the process ends when it closes.

#include "core/IniSettings.h"

#include <QApplication>

namespace vx::app {

class CVexmundApp final : public QApplication {
    Q_OBJECT
public:
    CVexmundApp(int& argc, char** argv);
    // Start-up: settings, language, the main window (modal); returns the exit code.
    int InitInstance();
    core::IniSettings& settings() { return m_settings; }

private:
    core::IniSettings m_settings;
};

} // namespace vx::app

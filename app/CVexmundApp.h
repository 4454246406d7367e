#pragma once
// The application object: reads "Config.ini", selects the language and runs the main
// window modally; the process ends when it closes.

#include "app/IniSettings.h"

#include <QApplication>

namespace vx::app {

class CVexmundApp final : public QApplication {
    Q_OBJECT
public:
    CVexmundApp(int& argc, char** argv);
    // Start-up steps 1 to 5; returns the process exit code.
    int InitInstance();
    IniSettings& settings() { return m_settings; }

private:
    IniSettings m_settings;
};

} // namespace vx::app

#pragma once
// The application object: finds the settings folder (platform/SettingsLocation.h), reads
// "Config.ini" there, selects the language (the tool's string table and Qt's own
// translations) and runs the main window; the process ends when it closes.

#include "core/IniSettings.h"

#include <QApplication>

#include <memory>

class QTranslator;

namespace vx::app {

class CVexmundApp final : public QApplication {
    Q_OBJECT
public:
    CVexmundApp(int& argc, char** argv);
    CVexmundApp(const CVexmundApp&) = delete;
    CVexmundApp& operator=(const CVexmundApp&) = delete;
    ~CVexmundApp() override;
    // Start-up: settings, language, the main window; returns the exit code.
    int InitInstance();
    core::IniSettings& settings() { return m_settings; }

private:
    core::IniSettings m_settings;
    std::unique_ptr<QTranslator> m_qtTranslations;
};

} // namespace vx::app

#include "app/CVexmundApp.h"

#include "app/CVexmundDlg.h"
#include "app/DemoScreenshot.h"
#include "app/MainWindowLoop.h"
#include "app/MessageBoxPrompts.h"
#include "app/QtTranslations.h"
#include "platform/SettingsLocation.h"
#include "platform/SystemLanguage.h"
#include "resources/StringIds.h"
#include "resources/StringTables.h"

#include <QTranslator>

#include <cstdio>

namespace vx::app {
namespace {

// Without its settings folder the tool would lose every setting when it closes: it says why
// (on standard error and in a message box, in the system's language) and ends.
int RefuseUnusableSettingsFolder(const platform::SettingsLocation& location)
{
    std::fprintf(stderr, "vexmund: the settings folder %s cannot be made or used (%s)\n",
                 location.failedFolder.c_str(), location.failure.c_str());
    core::SelectLanguage(core::LanguageForLangId(platform::GetSystemDefaultLangID()), location.moduleDirectory);
    MessageBoxPrompts(nullptr).showMessage(
        res::LoadText(ids::SettingsFolderUnusable)
            .arg(QString::fromStdString(location.failedFolder), QString::fromStdString(location.failure)),
        res::LoadText(ids::AppTitle));
    return 1;
}

} // namespace

CVexmundApp::CVexmundApp(int& argc, char** argv)
    : QApplication(argc, argv)
{
}

CVexmundApp::~CVexmundApp() = default;

int CVexmundApp::InitInstance()
{
    const platform::SettingsLocation location = platform::ProgramSettingsLocation();
    if (!location.usable())
        return RefuseUnusableSettingsFolder(location);
    const core::StartupResult startup = core::ReadStartupSettings(
        location.settingsDirectory, platform::GetSystemDefaultLangID(), location.moduleDirectory);
    // The window then shows Chinese; the path says where this copy looked for English.
    if (!startup.englishModulePath.empty() && !startup.englishModuleLoaded)
        std::fprintf(stderr, "vexmund: the English module %s cannot be loaded; the texts stay Chinese\n",
                     startup.englishModulePath.c_str());
    m_settings.setSearchTime(startup.searchTime);
    m_settings.setLanguage(startup.language);
    m_settings.setReadBack(startup.readBack);
    m_qtTranslations = InstallQtTranslations(*this, startup.language);

    CVexmundDlg window(m_settings, location.settingsDirectory);
    ArmDemoScreenshot(window);
    RunMainWindow(window);
    return 0;
}

} // namespace vx::app

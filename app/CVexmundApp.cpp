#include "app/CVexmundApp.h"

#include "app/CVexmundDlg.h"
#include "app/DemoScreenshot.h"
#include "app/MainWindowLoop.h"
#include "app/QtTranslations.h"
#include "platform/ExecutableDirectory.h"
#include "platform/SystemLanguage.h"

#include <QTranslator>

namespace vx::app {

CVexmundApp::CVexmundApp(int& argc, char** argv)
    : QApplication(argc, argv)
{
}

CVexmundApp::~CVexmundApp() = default;

int CVexmundApp::InitInstance()
{
    const core::StartupResult startup = core::ReadStartupSettings(platform::ExecutableDirectory(), platform::GetSystemDefaultLangID());
    m_settings.setSearchTime(startup.searchTime);
    m_settings.setLanguage(startup.language);
    m_settings.setReadBack(startup.readBack);
    m_qtTranslations = InstallQtTranslations(*this, startup.language);

    CVexmundDlg window(m_settings);
    ArmDemoScreenshot(window);
    RunMainWindow(window);
    return 0;
}

} // namespace vx::app

#include "app/CVexmundApp.h"

#include "app/CVexmundDlg.h"
#include "app/DemoScreenshot.h"
#include "platform/ExecutableDirectory.h"
#include "platform/SystemLanguage.h"

namespace vx::app {

CVexmundApp::CVexmundApp(int& argc, char** argv)
    : QApplication(argc, argv)
{
}

int CVexmundApp::InitInstance()
{
    const core::StartupResult startup = core::ReadStartupSettings(platform::ExecutableDirectory(), platform::GetSystemDefaultLangID());
    m_settings.setSearchTime(startup.searchTime);
    m_settings.setLanguage(startup.language);

    CVexmundDlg window(m_settings);
    ArmDemoScreenshot(window);
    window.exec();
    return 0;
}

} // namespace vx::app

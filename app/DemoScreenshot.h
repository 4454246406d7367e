#pragma once
// The demo's screenshot: when VEXMUND_DEMO_SCREENSHOT names a PNG path, the main window
// writes its picture there once the first search and its logins are done, then closes.

namespace vx::app {

class CVexmundDlg;

void ArmDemoScreenshot(CVexmundDlg& window);

} // namespace vx::app

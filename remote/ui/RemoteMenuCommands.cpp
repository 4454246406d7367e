/*
 * Binds the window-free remote commands to the desktop: the browser command opens pages through
 * platform::OpenUrl, and remote configuration creates and shows a CRemoteCfgDlg.
 */
#include "remote/ui/RemoteMenuCommands.h"

#include "platform/ShellOpen.h"
#include "remote/RemoteCommands.h"
#include "remote/ui/CRemoteCfgDlg.h"

namespace vx::remote {

void OpenDeviceBrowser(const DevicePtr& device, const QString& addressText, platform::UserPrompts& prompts)
{
    OpenDeviceWebPage(device, addressText, prompts, [](const QString& url) { return platform::OpenUrl(url); });
}

CRemoteCfgDlg* OpenRemoteConfig(QWidget& mainWindow, const DevicePtr& device, bool english,
                                platform::UserPrompts& prompts)
{
    if (!device || RefuseRecorder(*device, prompts))
        return nullptr;
    // The window deletes itself when closed, so the returned pointer stays valid only until then.
    auto* window = new CRemoteCfgDlg(device, english, &mainWindow);
    window->show();
    return window;
}

} // namespace vx::remote

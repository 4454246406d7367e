/*
 * Turns a device record into what the remote commands need: the recorder test on its device type
 * text, the web page address and the login values. OpenDeviceWebPage chains the refusal, the
 * address and the caller's opener.
 */
#include "remote/RemoteCommands.h"

#include "resources/StringIds.h"
#include "resources/StringTables.h"

#include <cstdlib>

namespace vx::remote {

bool IsRecorder(const DeviceRecord& device)
{
    return RecordText(device, device.deviceType).find("NVR") != std::string::npos;
}

QString DeviceWebPageUrl(const QString& addressText)
{
    if (addressText.isEmpty())
        return {};
    const char* lab = std::getenv("VEXMUND_LAB");
    const char* web = std::getenv("VEXMUND_LAB_WEB");
    // Both lab variables must be non-empty; otherwise the plain address form is used.
    if (lab && *lab && web && *web)
        return QStringLiteral("http://") + QString::fromLatin1(web) + QStringLiteral("/camera/") + addressText;
    return QStringLiteral("http://") + addressText;
}

RemoteLogin RemoteLoginOf(const DeviceRecord& device, bool english)
{
    // Address, user and password are taken through RecordText as the record holds them; only the
    // language depends on the english flag.
    return {RecordText(device, device.ipAddress), device.port, RecordText(device, device.userName),
            RecordText(device, device.password), english ? "en-us" : "zh-cn"};
}

bool RefuseRecorder(const DeviceRecord& device, platform::UserPrompts& prompts)
{
    if (!IsRecorder(device))
        return false;
    prompts.showMessage(res::LoadText(ids::RecorderUnsupported), res::LoadText(ids::AppTitle));
    return true;
}

bool OpenDeviceWebPage(const DevicePtr& device, const QString& addressText, platform::UserPrompts& prompts,
                       const std::function<bool(const QString&)>& openUrl)
{
    // A null device skips the recorder test, and its page still opens.
    if (device && RefuseRecorder(*device, prompts))
        return false;
    const QString url = DeviceWebPageUrl(addressText);
    if (url.isEmpty())
        return false;
    // A browser that cannot be started is not reported.
    openUrl(url);
    return true;
}

} // namespace vx::remote

/*
 * Refuses an invalid URL, and under the loopback guard one whose host the guard rejects; anything
 * else goes to the desktop's opener.
 */
#include "platform/ShellOpen.h"

#include "platform/NetGuard.h"

#include <QDesktopServices>
#include <QUrl>

namespace vx::platform {

bool OpenUrl(const QString& url)
{
    const QUrl parsed(url);
    if (!parsed.isValid())
        return false;
    if (NetGuardLoopbackOnly() && !NetGuardAllows(parsed.host().toStdString()))
        return false;
    return QDesktopServices::openUrl(parsed);
}

} // namespace vx::platform

// The C functions of the library: argument checks, then one instance (link and pages) per
// handle. Every call comes from the GUI thread; the table has a lock all the same, as the C
// boundary cannot promise it.

#include "sdk/remotecfg/RemoteCfg.h"

#include "platform/NetGuard.h"
#include "sdk/netsdk/wire/Messages.h"
#include "sdk/remotecfg/RemotePanel.h"

#include <QPointer>
#include <QWidget>

#include <climits>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <strings.h>

namespace {

using vx::remotecfg::LinkTarget;
using vx::remotecfg::RemoteLink;
using vx::remotecfg::RemotePanel;

// The QPointer becomes null if the caller's parent widget deletes the panel; the link is owned
// here.
struct Instance {
    QPointer<RemotePanel> panel;
    std::shared_ptr<RemoteLink> link;
};

std::mutex g_lock;
std::map<int, Instance> g_instances;
// Handles run from 1 to INT_MAX and then wrap back to 1, so they never fall into 0 or the negative
// error range.
int g_nextHandle = 1;

// A zero-terminated text of at most `limit` bytes.
bool boundedText(const char* text, size_t limit)
{
    // strnlen reads at most limit+1 bytes. For example, with limit 15, a 16-byte text measures 16
    // and is refused.
    return text && strnlen(text, limit + 1) <= limit;
}

bool validArguments(const char* ip, int32_t port, const char* user, const char* password, const char* language,
                    void* parent)
{
    uint32_t address = 0;
    // The ip is limited to 15 bytes, the longest dotted IPv4. The language is limited to 5 bytes,
    // the length of both accepted codes.
    return boundedText(ip, 15) && vx::platform::ParseIpv4(ip, address) && port > 0 && port <= 65535 &&
           boundedText(user, vx::netsdk::wire::MaxUserNameBytes) && boundedText(password, 255) &&
           boundedText(language, 5) && (strcasecmp(language, "zh-cn") == 0 || strcasecmp(language, "en-us") == 0) &&
           parent;
}

int init(const char* ip, int32_t port, const char* user, const char* password, const char* language, void* parent)
{
    if (!validArguments(ip, port, user, password, language, parent))
        return CFG_UC_ERR_BAD_ARGUMENT;
    // The panel starts hidden as a child of the caller's widget; CFG_UC_ShowModelessDlg places it
    // and shows it.
    auto* panel = new RemotePanel(strcasecmp(language, "en-us") == 0, static_cast<QWidget*>(parent));
    panel->hide();
    std::shared_ptr<RemoteLink> link =
        RemoteLink::Create(LinkTarget{ip, static_cast<uint16_t>(port), user, password}, *panel);
    // Create fails only when the hub cannot start; nothing else refers to the panel yet, so it is
    // deleted here.
    if (!link) {
        delete panel;
        return CFG_UC_ERR_INTERNAL;
    }
    panel->setLink(link.get());
    int handle = 0;
    {
        std::lock_guard guard(g_lock);
        handle = g_nextHandle;
        g_nextHandle = g_nextHandle == INT_MAX ? 1 : g_nextHandle + 1;
        g_instances[handle] = Instance{panel, link};
    }
    // The link starts only after the instance is in the table, so uninit can already find it and
    // stop it.
    link->start();
    return handle;
}

int show(int handle, CFG_UC_RECT rect)
{
    QPointer<RemotePanel> panel;
    {
        std::lock_guard guard(g_lock);
        const auto found = g_instances.find(handle);
        if (found == g_instances.end())
            return CFG_UC_ERR_BAD_HANDLE;
        panel = found->second.panel;
    }
    if (!panel)
        return CFG_UC_ERR_BAD_HANDLE; // its window has gone
    if (rect.left == 0 && rect.top == 0 && rect.right == 0 && rect.bottom == 0) {
        panel->hide();
        return 0;
    }
    // Right and bottom are exclusive. For example, {10,20,110,70} gives a 100 by 50 panel.
    if (rect.right <= rect.left || rect.bottom <= rect.top)
        return CFG_UC_ERR_BAD_ARGUMENT;
    // The rectangle is in screen coordinates, but setGeometry takes coordinates within the parent
    // widget.
    const QPoint topLeft = panel->parentWidget()->mapFromGlobal(QPoint(rect.left, rect.top));
    panel->setGeometry(topLeft.x(), topLeft.y(), rect.right - rect.left, rect.bottom - rect.top);
    panel->show();
    panel->raise();
    return 0;
}

int uninit(int handle)
{
    Instance instance;
    {
        std::lock_guard guard(g_lock);
        const auto found = g_instances.find(handle);
        if (found == g_instances.end())
            return CFG_UC_ERR_BAD_HANDLE;
        // The instance is moved out under the lock, so the slower teardown below runs without
        // g_lock held.
        instance = std::move(found->second);
        g_instances.erase(found);
    }
    // The link first: after stop() no call reaches the panel any more.
    instance.link->stop();
    if (instance.panel)
        instance.panel->setLink(nullptr);
    instance.link.reset();
    delete instance.panel.data();
    return 0;
}

} // namespace

extern "C" {

int CFG_UC_Init(const char* ipAddress, int32_t port, const char* userName, const char* password,
                const char* language, void* parentWindow)
{
    // Each C entry point turns any exception into CFG_UC_ERR_INTERNAL, so nothing crosses the C
    // boundary.
    try {
        return init(ipAddress, port, userName, password, language, parentWindow);
    } catch (...) {
        return CFG_UC_ERR_INTERNAL;
    }
}

int CFG_UC_ShowModelessDlg(int handle, CFG_UC_RECT rect)
{
    try {
        return show(handle, rect);
    } catch (...) {
        return CFG_UC_ERR_INTERNAL;
    }
}

int CFG_UC_UnInit(int handle)
{
    try {
        return uninit(handle);
    } catch (...) {
        return CFG_UC_ERR_INTERNAL;
    }
}

} // extern "C"

/*
 * Keeps one SDK engine for the whole process while any caller holds the shared hub, and routes the
 * engine's status and reply callbacks to the RemoteLink registered for each session handle.
 * Acquire returns the live hub through a weak pointer, or builds and starts a new one. The
 * constructor points both engine callbacks at static trampolines that recover the hub from the
 * user pointer. Events that come before attach are queued per handle under m_lock, and attach
 * replays them in arrival order. Links are held weakly, so an event for a link that has already
 * gone is dropped.
 */
#include "sdk/remotecfg/LinkHub.h"

#include "platform/NetGuard.h"
#include "sdk/netsdk/NetSdk.h"
#include "sdk/netsdk/SdkEngine.h"
#include "sdk/remotecfg/RemoteLink.h"

namespace vx::remotecfg {
namespace {

// Events of one handle kept until its link attaches: the login outcome and a reply or two.
constexpr size_t MaxEarlyEventsPerHandle = 16;

// g_hubLock makes Acquire one caller at a time, so two first callers cannot each start an engine.
// g_hub is weak, so the hub dies with its last holder and the next Acquire starts a fresh one.
std::mutex g_hubLock;
std::weak_ptr<LinkHub> g_hub;

} // namespace

std::shared_ptr<LinkHub> LinkHub::Acquire()
{
    std::lock_guard guard(g_hubLock);
    if (auto hub = g_hub.lock())
        return hub;
    netsdk::Transport transport;
    if (!netsdk::ReadTransportFromEnvironment(transport))
        return nullptr;
    // In lab mode the lab address must pass the network guard; otherwise there is no hub and
    // RemoteLink::Create fails.
    if (transport.lab && !platform::NetGuardAllows(transport.labIp))
        return nullptr;
    auto engine = std::make_unique<netsdk::SdkEngine>(transport);
    // If start fails, the unique_ptr destroys the engine and g_hub stays expired, so a later
    // Acquire tries again.
    if (!engine->start())
        return nullptr;
    auto hub = std::make_shared<LinkHub>(std::move(engine));
    g_hub = hub;
    return hub;
}

LinkHub::LinkHub(std::unique_ptr<netsdk::SdkEngine> engine) : m_engine(std::move(engine))
{
    // The raw this serves as the callbacks' user pointer. The destructor stops the engine before
    // any member is destroyed.
    m_engine->dispatcher().setStatusCallback(&LinkHub::onStatus, this);
    m_engine->dispatcher().setReplyCallback(&LinkHub::onReply, this);
}

LinkHub::~LinkHub() { m_engine->stop(); }

int LinkHub::login(const std::string& ip, uint16_t port, const std::string& user, const std::string& password)
{
    uint32_t address = 0;
    // These checks match the C layer's argument checks, so a bad value is refused without reaching
    // the engine.
    if (!platform::ParseIpv4(ip, address) || port == 0 || user.size() > netsdk::wire::MaxUserNameBytes ||
        password.size() > 255)
        return IP_NET_DVR_ERR_BAD_ARGUMENT;
    return m_engine->login(address, port, user, password);
}

void LinkHub::attach(int handle, const std::shared_ptr<RemoteLink>& link)
{
    // The early events are handed over under the lock, so a later event of the handle (which
    // needs the lock to find the link) cannot overtake them.
    std::lock_guard guard(m_lock);
    m_links[handle] = link;
    const auto early = m_early.find(handle);
    if (early == m_early.end())
        return;
    // The replay happens in arrival order, for example LOGIN_OK before the first reply, and always
    // before any later event.
    for (const Early& event : early->second)
        deliver(*link, event);
    m_early.erase(early);
}

void LinkHub::deliver(RemoteLink& link, const Early& event)
{
    if (event.status)
        link.onStatus(event.code);
    else
        link.onReply(event.code, event.text);
}

void LinkHub::detach(int handle)
{
    // Logout runs without m_lock held. The erasures that follow drop both the route and any events
    // still queued for the handle.
    m_engine->logout(handle);
    std::lock_guard guard(m_lock);
    m_links.erase(handle);
    m_early.erase(handle);
}

int LinkHub::request(int handle, int code, netsdk::wire::CallKind call, const std::string& text)
{
    return m_engine->request(handle, code, call, text);
}

void LinkHub::setAutoReconnect(int handle) { m_engine->setAutoReconnect(handle, true); }

int LinkHub::onStatus(int handle, int event, long, void* user)
{
    static_cast<LinkHub*>(user)->route(handle, {true, event, {}});
    return 0;
}

int LinkHub::onReply(int handle, int replyCode, const char* text, void* user)
{
    static_cast<LinkHub*>(user)->route(handle, {false, replyCode, text ? text : ""});
    return 0;
}

void LinkHub::route(int handle, Early event)
{
    std::shared_ptr<RemoteLink> link;
    {
        std::lock_guard guard(m_lock);
        const auto found = m_links.find(handle);
        if (found == m_links.end()) {
            // operator[] creates the queue on first use. Once 16 events wait, the 17th and later
            // events are dropped.
            std::deque<Early>& waiting = m_early[handle];
            if (waiting.size() < MaxEarlyEventsPerHandle)
                waiting.push_back(std::move(event));
            return;
        }
        // The weak pointer is locked while m_lock is held, but the delivery runs after the lock is
        // released.
        link = found->second.lock();
    }
    // An expired link means its owner has let it go, so the event is discarded.
    if (link)
        deliver(*link, event);
}

} // namespace vx::remotecfg

/*
 * Runs one camera session on the shared hub. start runs the blocking login on a thread of the
 * link; that login stores the session handle and attaches the link, so the hub's events come back
 * through onStatus and onReply. m_lock guards the handle, the stop flag and the login thread.
 * m_online follows the status events and gates read and write. stop sets the flag, joins the login
 * thread, then detaches any stored handle, so a login that finishes after stop detaches its own
 * session instead.
 */
#include "sdk/remotecfg/RemoteLink.h"

#include "sdk/netsdk/NetSdk.h"
#include "sdk/remotecfg/LinkHub.h"

namespace vx::remotecfg {

std::shared_ptr<RemoteLink> RemoteLink::Create(LinkTarget target, LinkListener& listener)
{
    std::shared_ptr<LinkHub> hub = LinkHub::Acquire();
    if (!hub)
        return nullptr;
    return std::make_shared<RemoteLink>(std::move(hub), std::move(target), listener);
}

RemoteLink::RemoteLink(std::shared_ptr<LinkHub> hub, LinkTarget target, LinkListener& listener)
    : m_hub(std::move(hub)), m_target(std::move(target)), m_listener(listener)
{
}

RemoteLink::~RemoteLink() { stop(); }

void RemoteLink::start()
{
    std::lock_guard guard(m_lock);
    // start has an effect only once, and none at all after stop.
    if (m_loginThread.joinable() || m_stopped)
        return;
    // The login waits for the camera's first answer (seconds for one that is not there): not
    // on the caller's (GUI) thread.
    // The owner stops the link (joining this thread) before it lets the link go.
    m_loginThread = std::thread([this] { login(); });
}

void RemoteLink::login()
{
    report(LinkState::Connecting);
    const int handle = m_hub->login(m_target.ipAddress, m_target.port, m_target.userName, m_target.password);
    // A failed login call comes back as a negative error; it is shown as Unreachable, and no
    // handle is stored.
    if (handle <= 0) {
        report(LinkState::Unreachable);
        return;
    }
    bool stopped = false;
    {
        std::lock_guard guard(m_lock);
        stopped = m_stopped;
        if (!stopped)
            m_handle = handle;
    }
    // stop has already run and found no handle, so the new session has to be detached here.
    if (stopped) { // while the login ran
        m_hub->detach(handle);
        return;
    }
    m_hub->setAutoReconnect(handle);
    // shared_from_this needs the link to be owned by a shared_ptr, which Create guarantees.
    m_hub->attach(handle, shared_from_this());
}

void RemoteLink::stop()
{
    std::thread login;
    {
        std::lock_guard guard(m_lock);
        m_stopped = true;
        // The thread is taken out under the lock but joined outside it, because login itself needs
        // m_lock to store the handle.
        login.swap(m_loginThread);
    }
    if (login.joinable())
        login.join();
    int handle = 0;
    {
        std::lock_guard guard(m_lock);
        std::swap(handle, m_handle);
    }
    m_online = false;
    if (handle > 0)
        m_hub->detach(handle);
}

bool RemoteLink::read(int code)
{
    std::lock_guard guard(m_lock);
    // The lock is held across the request, so stop cannot detach the handle while a request is
    // using it.
    return m_handle > 0 && m_online && m_hub->request(m_handle, code, netsdk::wire::CallKind::GetConfig, {}) == 0;
}

bool RemoteLink::write(int code, const std::string& document)
{
    std::lock_guard guard(m_lock);
    return m_handle > 0 && m_online && document.size() <= IP_NET_DVR_MAX_DOCUMENT &&
           m_hub->request(m_handle, code, netsdk::wire::CallKind::SetConfig, document) == 0;
}

void RemoteLink::onStatus(int event)
{
    switch (event) {
    case IP_NET_DVR_EVENT_LOGIN_OK:
    case IP_NET_DVR_EVENT_SESSION_RESTORED:
        m_online = true;
        report(LinkState::Online);
        break;
    case IP_NET_DVR_EVENT_LOGIN_BAD_PASSWORD:
        m_online = false;
        report(LinkState::BadCredentials);
        break;
    case IP_NET_DVR_EVENT_LOGIN_DENIED:
        m_online = false;
        report(LinkState::Denied);
        break;
    case IP_NET_DVR_EVENT_LOGIN_UNREACHABLE:
        m_online = false;
        report(LinkState::Unreachable);
        break;
    case IP_NET_DVR_EVENT_SESSION_LOST:
        m_online = false;
        report(LinkState::Lost);
        break;
    default:
        break;
    }
}

void RemoteLink::onReply(int replyCode, const std::string& text)
{
    // The low 24 bits carry the request code and the top bit marks a refusal. For example,
    // 0x80000005 gives code 5, not accepted.
    const auto code = static_cast<uint32_t>(replyCode);
    m_listener.linkReplied(static_cast<int>(code & 0x00FFFFFFu), (code & 0x80000000u) == 0, text);
}

void RemoteLink::report(LinkState state) { m_listener.linkStateChanged(state); }

} // namespace vx::remotecfg

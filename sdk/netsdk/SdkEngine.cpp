#include "sdk/netsdk/SdkEngine.h"

#include "platform/Clock.h"
#include "platform/NetGuard.h"
#include "sdk/netsdk/NetSdk.h"

#include <climits>

namespace vx::netsdk {

SdkEngine::SdkEngine(const Transport& transport)
    : m_transport(transport), m_dispatcher(CallbackThreads), m_search(m_loop, m_transport)
{
}

SdkEngine::~SdkEngine() { stop(); }

bool SdkEngine::start()
{
    return m_loop.start([this] { onTick(); }, LoopTickWallMs);
}

void SdkEngine::stop()
{
    std::unordered_map<int, std::shared_ptr<Session>> sessions;
    {
        std::lock_guard guard(m_registryLock);
        sessions.swap(m_sessions);
    }
    for (auto& [handle, session] : sessions)
        m_dispatcher.close(handle);
    m_loop.stop();
    for (auto& [handle, session] : m_loopSessions)
        session->shutdown(*this);
    m_loopSessions.clear();
    m_search.closeSocket();
    m_dispatcher.stop();
}

void SdkEngine::emit(SdkEvent event) { m_dispatcher.post(std::move(event)); }

void SdkEngine::connectDestination(uint32_t logicalIp, uint16_t port, uint32_t& ip, uint16_t& realPort)
{
    SessionDestination(m_transport, logicalIp, port, ip, realPort);
}

std::shared_ptr<Session> SdkEngine::find(int handle)
{
    std::lock_guard guard(m_registryLock);
    const auto found = m_sessions.find(handle);
    return found == m_sessions.end() ? nullptr : found->second;
}

int SdkEngine::login(uint32_t ip, uint16_t port, const std::string& user, const std::string& password)
{
    uint32_t realIp = 0;
    uint16_t realPort = 0;
    connectDestination(ip, port, realIp, realPort);
    if (!vx::platform::NetGuardAllows(realIp))
        return IP_NET_DVR_ERR_GUARD;
    std::shared_ptr<Session> session;
    {
        std::lock_guard guard(m_registryLock);
        int handle = m_nextHandle;
        while (m_sessions.count(handle))
            handle = handle == INT_MAX ? 1 : handle + 1;
        m_nextHandle = handle == INT_MAX ? 1 : handle + 1;
        session = std::make_shared<Session>(handle, ip, port, user, password);
        m_sessions.emplace(handle, session);
    }
    const int handle = session->handle();
    if (!m_loop.post([this, session] {
            m_loopSessions[session->handle()] = session;
            session->begin(*this);
        })) {
        std::lock_guard guard(m_registryLock);
        m_sessions.erase(handle);
        return IP_NET_DVR_ERR_NOT_INITIALISED;
    }
    return handle;
}

int SdkEngine::logout(int handle)
{
    std::shared_ptr<Session> session;
    {
        std::lock_guard guard(m_registryLock);
        const auto found = m_sessions.find(handle);
        if (found == m_sessions.end())
            return IP_NET_DVR_ERR_BAD_HANDLE;
        session = found->second;
        m_sessions.erase(found);
    }
    m_dispatcher.close(handle);
    const bool posted = m_loop.post([this, session] {
        session->shutdown(*this);
        m_loopSessions.erase(session->handle());
        m_dispatcher.forget(session->handle());
    });
    if (!posted)
        m_dispatcher.forget(handle);
    return 0;
}

int SdkEngine::setAutoReconnect(int handle, bool on)
{
    const auto session = find(handle);
    if (!session)
        return IP_NET_DVR_ERR_BAD_HANDLE;
    session->setAutoReconnect(on);
    return 0;
}

int SdkEngine::request(int handle, int32_t code, wire::CallKind call, std::string text)
{
    const auto session = find(handle);
    if (!session)
        return IP_NET_DVR_ERR_BAD_HANDLE;
    wire::Request request;
    request.code = code;
    request.call = call;
    request.text = std::move(text);
    const int result = session->queueRequest(request);
    if (result != 0)
        return result;
    m_loop.post([this, session] { session->flush(*this); });
    return 0;
}

void SdkEngine::onTick()
{
    const uint32_t now = vx::platform::GetTickCount();
    for (auto& [handle, session] : m_loopSessions)
        session->tick(*this, now);
    m_search.tick(now);
}

} // namespace vx::netsdk

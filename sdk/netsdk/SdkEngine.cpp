/*
 * Implements the engine behind the C functions. Public calls on any thread register sessions and
 * streams in handle maps under m_registryLock, then post their socket work to the I/O loop. The
 * loop keeps its own loop-only maps and drives them through onTick every LoopTickWallMs. A login
 * blocks until its session reports whether a camera answered or a reach deadline passes; later
 * outcomes arrive as events through m_dispatcher. Streams are sessions carrying a StreamReceiver
 * and are recorded with their control session's handle, so a logout can end them. stop() empties
 * the registries before it stops the loop and touches loop-only state.
 */
#include "sdk/netsdk/SdkEngine.h"

#include "platform/Clock.h"
#include "platform/NetGuard.h"
#include "sdk/netsdk/NetSdk.h"

#include <algorithm>
#include <climits>

namespace vx::netsdk {
namespace {

// The next handle from `next` upward that the map does not hold; handles stay above 0.
template <typename Map>
int takeHandle(const Map& used, int& next)
{
    // Skips handles still held; e.g. with next = 5 and 5 and 6 in use it returns 7 and leaves next
    // at 8.
    int handle = next;
    while (used.count(handle))
        handle = handle == INT_MAX ? 1 : handle + 1;
    // Past INT_MAX both the search and the next start wrap to 1, so a handle is never 0 or
    // negative and error codes cannot collide with it.
    next = handle == INT_MAX ? 1 : handle + 1;
    return handle;
}

// How long IP_NET_DVR_Login waits for a camera's first answer.
std::chrono::steady_clock::time_point reachDeadline()
{
    const auto nominal = vx::platform::ToWallDuration(IP_NET_DVR_LOGIN_REACH_MS);
    const auto floor = std::chrono::milliseconds(IP_NET_DVR_LOGIN_REACH_MIN_WALL_MS);
    // The wait is the larger of the converted nominal time and the wall-clock floor.
    return std::chrono::steady_clock::now() + std::max<std::chrono::nanoseconds>(nominal, floor);
}

} // namespace

// m_search is declared after m_loop and m_transport, so the references it receives point at
// members that are already constructed.
SdkEngine::SdkEngine(const Transport& transport)
    : m_transport(transport), m_dispatcher(CallbackThreads),
      m_streamDispatcher(StreamCallbackThreads, MaxQueuedBlocksPerStream), m_search(m_loop, m_transport)
{
}

SdkEngine::~SdkEngine() { stop(); }

bool SdkEngine::start()
{
    // Each loop tick calls onTick, which drives every loop-owned session, stream and the search.
    return m_loop.start([this] { onTick(); }, LoopTickWallMs);
}

void SdkEngine::stop()
{
    // The registries are swapped out under the lock so that calls racing with stop() no longer
    // find any handle.
    std::unordered_map<int, std::shared_ptr<Session>> sessions;
    {
        std::lock_guard guard(m_registryLock);
        sessions.swap(m_sessions);
    }
    std::unordered_map<int, StreamEntry> streams;
    {
        std::lock_guard guard(m_registryLock);
        streams.swap(m_streams);
    }
    for (auto& [handle, session] : sessions)
        m_dispatcher.close(handle);
    for (auto& [realHandle, entry] : streams)
        m_streamDispatcher.close(realHandle);
    // m_loopSessions and m_loopStreams belong to the loop thread; they are touched here only after
    // the loop has been stopped.
    m_loop.stop();
    for (auto& [handle, session] : m_loopSessions)
        session->shutdown(*this);
    for (auto& [handle, stream] : m_loopStreams)
        stream->shutdown(*this);
    m_loopSessions.clear();
    m_loopStreams.clear();
    m_search.closeSocket();
    m_dispatcher.stop();
    m_streamDispatcher.stop();
}

// Status and reply events go to the status dispatcher; stream data uses m_streamDispatcher
// instead.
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
    // The guard is checked against the real destination, not the logical address the caller
    // passed.
    if (!vx::platform::NetGuardAllows(realIp))
        return IP_NET_DVR_ERR_GUARD;
    std::shared_ptr<Session> session;
    {
        std::lock_guard guard(m_registryLock);
        // The session is registered before its work is posted, so a logout racing with the reach
        // wait below can already find it.
        const int handle = takeHandle(m_sessions, m_nextHandle);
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
    // A caller that retries a camera that is off the network (rebooting) needs the failure from
    // the call itself; the outcome of a camera that answered still arrives as an event.
    if (session->waitReach(reachDeadline()) != Session::Reach::Reachable) {
        // logout() rather than a plain erase, so the loop also shuts the session down and drops it
        // from its own map.
        logout(handle);
        return IP_NET_DVR_ERR_UNREACHABLE;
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
        // Erasing first makes every further call with this handle fail with ERR_BAD_HANDLE.
        m_sessions.erase(found);
        // The session's streams end with it; IP_NET_DVR_StopRealPlay still releases them.
        for (auto& [realHandle, entry] : m_streams)
            if (entry.sessionHandle == handle && !entry.ended) {
                entry.ended = true;
                // The entry stays in m_streams marked ended; stopRealPlay later removes it without
                // ending the stream twice.
                endStream(realHandle, entry.session);
            }
    }
    m_dispatcher.close(handle);
    // The loop shuts the session down and only then forgets its dispatcher handle; if the loop
    // refuses the post, the handle is forgotten at once.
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
    // queueRequest refuses when not logged in or when the pending buffer is full; the bytes wait
    // there until flush on the loop moves them to output.
    const int result = session->queueRequest(request);
    if (result != 0)
        return result;
    m_loop.post([this, session] { session->flush(*this); });
    return 0;
}

int SdkEngine::sendFile(int handle, wire::FileKind kind, const char* path)
{
    const auto session = find(handle);
    if (!session)
        return IP_NET_DVR_ERR_BAD_HANDLE;
    if (!session->loggedIn())
        return IP_NET_DVR_ERR_NOT_CONNECTED;
    std::unique_ptr<FileTransfer> opened;
    // The file is opened on the caller's thread, so a bad path is reported by this call rather
    // than by an event.
    if (const int result = FileTransfer::Open(path, kind, opened); result != 0)
        return result;
    if (!session->reserveTransfer(kind))
        return session->loggedIn() ? IP_NET_DVR_ERR_BUSY : IP_NET_DVR_ERR_NOT_CONNECTED;
    std::shared_ptr<FileTransfer> transfer(std::move(opened));
    if (!m_loop.post([this, session, transfer] { session->startTransfer(*this, transfer); })) {
        // The loop will not run startTransfer, so the reservation has to be given back here.
        session->releaseTransfer();
        return IP_NET_DVR_ERR_NOT_INITIALISED;
    }
    return 0;
}

int SdkEngine::upgradeState(int handle)
{
    const auto session = find(handle);
    return session ? session->upgradeState() : IP_NET_DVR_ERR_BAD_HANDLE;
}

int SdkEngine::upgradeProgress(int handle)
{
    const auto session = find(handle);
    return session ? session->upgradeProgress() : IP_NET_DVR_ERR_BAD_HANDLE;
}

long SdkEngine::realPlay(int handle, uint32_t ip, const std::string& user, const std::string& password,
                         const StreamTarget& target)
{
    const auto control = find(handle);
    if (!control)
        return IP_NET_DVR_ERR_BAD_HANDLE;
    uint32_t realIp = 0;
    uint16_t realPort = 0;
    // A stream connects to the control session's port on the given address, with its own
    // credentials and connection.
    connectDestination(ip, control->port(), realIp, realPort);
    if (!vx::platform::NetGuardAllows(realIp))
        return IP_NET_DVR_ERR_GUARD;
    std::shared_ptr<Session> stream;
    int realHandle = 0;
    {
        std::lock_guard guard(m_registryLock);
        // Stream handles come from their own counter and map, so they may equal a login handle.
        realHandle = takeHandle(m_streams, m_nextRealHandle);
        StreamTarget withHandle = target;
        withHandle.realHandle = realHandle;
        stream = std::make_shared<Session>(realHandle, ip, control->port(), user, password,
                                           std::make_unique<StreamReceiver>(withHandle, m_streamDispatcher));
        m_streams[realHandle] = {stream, handle, false};
    }
    m_streamDispatcher.forget(realHandle); // a handle number may come round again
    // On the loop the stream joins m_loopStreams and starts connecting like a login, but it does
    // not block on reachability.
    if (!m_loop.post([this, stream] {
            m_loopStreams[stream->handle()] = stream;
            stream->begin(*this);
        })) {
        std::lock_guard guard(m_registryLock);
        m_streams.erase(realHandle);
        return IP_NET_DVR_ERR_NOT_INITIALISED;
    }
    return realHandle;
}

void SdkEngine::endStream(int realHandle, const std::shared_ptr<Session>& stream)
{
    // Blocks still queued for this stream are dropped before the loop shuts its connection.
    m_streamDispatcher.discard(realHandle);
    m_loop.post([this, stream] {
        stream->shutdown(*this);
        m_loopStreams.erase(stream->handle());
    });
}

int SdkEngine::stopRealPlay(long realHandle)
{
    // The range check makes the narrowing below lossless; e.g. with a 64-bit long, 2147483648 is
    // rejected instead of wrapping.
    if (realHandle <= 0 || realHandle > INT_MAX)
        return IP_NET_DVR_ERR_BAD_HANDLE;
    const int key = static_cast<int>(realHandle);
    StreamEntry entry;
    {
        std::lock_guard guard(m_registryLock);
        const auto found = m_streams.find(key);
        if (found == m_streams.end())
            return IP_NET_DVR_ERR_BAD_HANDLE;
        entry = found->second;
        m_streams.erase(found);
    }
    // A stream already ended by its session's logout only needs its dispatcher closed.
    if (!entry.ended)
        endStream(key, entry.session);
    m_streamDispatcher.close(key);
    return 0;
}

void SdkEngine::onTick()
{
    // A 32-bit millisecond count; the sessions and the search compare it with wrap-safe
    // differences.
    const uint32_t now = vx::platform::GetTickCount();
    for (auto& [handle, session] : m_loopSessions)
        session->tick(*this, now);
    for (auto& [handle, stream] : m_loopStreams)
        stream->tick(*this, now);
    m_search.tick(now);
}

} // namespace vx::netsdk

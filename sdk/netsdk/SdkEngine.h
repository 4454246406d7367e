#pragma once
// Everything one initialised SDK holds: the transport, the I/O loop with every session, stream
// and the search, the callback threads (status and replies; streams on threads of their own,
// so that a slow player never holds back a login event), and the handle registries. The C functions of NetSdk.h
// forward to the engine that IP_NET_DVR_Init created.

#include "sdk/netsdk/EventDispatcher.h"
#include "sdk/netsdk/IoLoop.h"
#include "sdk/netsdk/Search.h"
#include "sdk/netsdk/Session.h"
#include "sdk/netsdk/Transport.h"

#include <memory>
#include <mutex>
#include <unordered_map>

namespace vx::netsdk {

constexpr size_t CallbackThreads = 4;
constexpr size_t StreamCallbackThreads = 2;
// Blocks of one stream waiting for its callback (about 10 s of video and audio); a callback
// that cannot keep up loses the blocks beyond it.
constexpr size_t MaxQueuedBlocksPerStream = 512;
constexpr int LoopTickWallMs = 5;

class SdkEngine final : public SessionHost {
public:
    explicit SdkEngine(const Transport& transport);
    ~SdkEngine() override;

    bool start();
    void stop();
    const Transport& transport() const { return m_transport; }
    EventDispatcher& dispatcher() { return m_dispatcher; }
    // True on a thread that runs status, reply or stream callbacks.
    bool onCallbackThread() const { return m_dispatcher.onDispatcherThread() || m_streamDispatcher.onDispatcherThread(); }
    Search& search() { return m_search; }

    int login(uint32_t ip, uint16_t port, const std::string& user, const std::string& password);
    int logout(int handle);
    int setAutoReconnect(int handle, bool on);
    int request(int handle, int32_t code, wire::CallKind call, std::string text);
    int sendFile(int handle, wire::FileKind kind, const char* path);
    int upgradeState(int handle);
    int upgradeProgress(int handle);
    long realPlay(int handle, uint32_t ip, const std::string& user, const std::string& password,
                  const StreamTarget& target);
    int stopRealPlay(long realHandle);

    // SessionHost
    IoLoop& loop() override { return m_loop; }
    void emit(SdkEvent event) override;
    void connectDestination(uint32_t logicalIp, uint16_t port, uint32_t& ip, uint16_t& realPort) override;

private:
    std::shared_ptr<Session> find(int handle);
    void onTick();
    struct StreamEntry {
        std::shared_ptr<Session> session;
        int sessionHandle = 0;
        bool ended = false; // its session was logged out
    };
    void endStream(int realHandle, const std::shared_ptr<Session>& stream);

    const Transport m_transport;
    EventDispatcher m_dispatcher;
    EventDispatcher m_streamDispatcher;
    IoLoop m_loop;
    Search m_search;

    std::mutex m_registryLock;
    std::unordered_map<int, std::shared_ptr<Session>> m_sessions;
    int m_nextHandle = 1;
    std::unordered_map<int, StreamEntry> m_streams;
    int m_nextRealHandle = 1;

    // Loop thread only: the sessions whose sockets and timers the loop drives.
    std::unordered_map<int, std::shared_ptr<Session>> m_loopSessions;
    std::unordered_map<int, std::shared_ptr<Session>> m_loopStreams;
};

} // namespace vx::netsdk

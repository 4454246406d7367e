#pragma once
// Everything one initialised SDK holds: the transport, the I/O loop with every session and
// the search, the callback threads, and the handle registry. The C functions of NetSdk.h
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
constexpr int LoopTickWallMs = 5;

class SdkEngine final : public SessionHost {
public:
    explicit SdkEngine(const Transport& transport);
    ~SdkEngine() override;

    bool start();
    void stop();
    const Transport& transport() const { return m_transport; }
    EventDispatcher& dispatcher() { return m_dispatcher; }
    Search& search() { return m_search; }

    int login(uint32_t ip, uint16_t port, const std::string& user, const std::string& password);
    int logout(int handle);
    int setAutoReconnect(int handle, bool on);
    int request(int handle, int32_t code, wire::CallKind call, std::string text);

    // SessionHost
    IoLoop& loop() override { return m_loop; }
    void emit(SdkEvent event) override;
    void connectDestination(uint32_t logicalIp, uint16_t port, uint32_t& ip, uint16_t& realPort) override;

private:
    std::shared_ptr<Session> find(int handle);
    void onTick();

    const Transport m_transport;
    EventDispatcher m_dispatcher;
    IoLoop m_loop;
    Search m_search;

    std::mutex m_registryLock;
    std::unordered_map<int, std::shared_ptr<Session>> m_sessions;
    int m_nextHandle = 1;

    // Loop thread only: the sessions whose sockets and timers the loop drives.
    std::unordered_map<int, std::shared_ptr<Session>> m_loopSessions;
};

} // namespace vx::netsdk

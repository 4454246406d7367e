#pragma once
// The library's session with one camera: a login through the network SDK's engine, then
// configuration reads and writes on that session. The engine is the library's own (LinkHub),
// not the one behind the IP_NET_DVR_* calls: the tool's callbacks never see these sessions and
// the library never sees the tool's. Qt-free.
//
// Threads: start() logs in on a thread of the link; the listener is called on that thread
// and on the engine's callback threads, one call at a time per link. After stop() returns, no
// listener call runs or will run.

#include "sdk/netsdk/Transport.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace vx::netsdk {
class SdkEngine;
}

namespace vx::remotecfg {

enum class LinkState {
    Connecting,
    Online,      // logged in (also after an automatic reconnection)
    BadCredentials, // wrong user name or password: final
    Denied,         // the camera refuses logins: final
    Unreachable, // no camera answered, or the login broke off: final
    Lost,        // the session lost its connection; the engine logs in again by itself
};

struct LinkTarget {
    std::string ipAddress; // dotted IPv4
    uint16_t port = 0;
    std::string userName;  // system code page
    std::string password;
};

class LinkListener {
public:
    virtual ~LinkListener() = default;
    virtual void linkStateChanged(LinkState state) = 0;
    // A reply: the request code (low 24 bits), whether the camera accepted, and its document.
    virtual void linkReplied(int code, bool accepted, const std::string& text) = 0;
};

class LinkHub;

class RemoteLink final : public std::enable_shared_from_this<RemoteLink> {
public:
    // Null when the hub (the library's SDK engine) cannot start.
    static std::shared_ptr<RemoteLink> Create(LinkTarget target, LinkListener& listener);
    ~RemoteLink();
    RemoteLink(const RemoteLink&) = delete;
    RemoteLink& operator=(const RemoteLink&) = delete;

    void start();
    void stop();
    // Requests on the logged-in session; false when there is none or the SDK refused the call.
    bool read(int code);
    bool write(int code, const std::string& document);

    // From the hub, on the engine's callback threads.
    void onStatus(int event);
    void onReply(int replyCode, const std::string& text);

    RemoteLink(std::shared_ptr<LinkHub> hub, LinkTarget target, LinkListener& listener);

private:
    void login();
    void report(LinkState state);

    const std::shared_ptr<LinkHub> m_hub;
    const LinkTarget m_target;
    LinkListener& m_listener;
    std::mutex m_lock;
    int m_handle = 0;     // above 0 once the SDK gave a session
    bool m_stopped = false;
    std::atomic<bool> m_online{false};
    std::thread m_loginThread;
};

} // namespace vx::remotecfg

#pragma once
// The library's SDK engine and the routing of its callbacks to the links by session handle.
// One hub serves every link of the process while any link holds it; the last link to let it
// go stops the engine (its threads are joined). An event that arrives before its link has
// stored the handle (the login's outcome may overtake the return of the login call) waits
// for the link, a few per handle at most.

#include "sdk/netsdk/wire/Messages.h"

#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>

namespace vx::netsdk {
class SdkEngine;
}

namespace vx::remotecfg {

class RemoteLink;

class LinkHub final {
public:
    // The hub of the process, started on first use; null when its engine cannot start.
    static std::shared_ptr<LinkHub> Acquire();
    ~LinkHub();
    LinkHub(const LinkHub&) = delete;
    LinkHub& operator=(const LinkHub&) = delete;

    // IP_NET_DVR_Login's semantics: a handle above 0, or a negative IP_NET_DVR_ERR_*.
    int login(const std::string& ip, uint16_t port, const std::string& user, const std::string& password);
    // Routes the handle's events to the link (and hands it those that came first).
    void attach(int handle, const std::shared_ptr<RemoteLink>& link);
    // Logs the handle out; no event of it is delivered after this returns.
    void detach(int handle);
    int request(int handle, int code, netsdk::wire::CallKind call, const std::string& text);
    void setAutoReconnect(int handle);

    explicit LinkHub(std::unique_ptr<netsdk::SdkEngine> engine);

private:
    struct Early {
        bool status = false;
        int code = 0;
        std::string text;
    };
    static int onStatus(int handle, int event, long value, void* user);
    static int onReply(int handle, int replyCode, const char* text, void* user);
    void route(int handle, Early event);
    static void deliver(RemoteLink& link, const Early& event);

    std::unique_ptr<netsdk::SdkEngine> m_engine;
    std::mutex m_lock;
    std::unordered_map<int, std::weak_ptr<RemoteLink>> m_links;
    std::unordered_map<int, std::deque<Early>> m_early;
};

} // namespace vx::remotecfg

#pragma once
// The single view's work, done on its own thread so that the window never waits for a camera:
// the start (up to three logins through the login service, each given 1.5 s for the camera's
// outcome after its attempt, then the stream of the chosen kind) and the stop (the stream, then
// the port, then 200 ms for the player's last picture and sound to settle). A camera that cannot
// be logged in leaves the stream unstarted; the session of a successful login stays open. An
// ONVIF camera is not logged in: its stream address is asked of its media service and the
// player's RTSP input plays it (video/OnvifStreamStarts.h); the stop cancels those calls.
//
// Thread: the view's worker, started by start() and joined by the destructor. stop() ends the
// start early (its waits wake; a pending login is cancelled) and runs the stop after it; the
// window learns the end through the callback, which runs on the worker. Destroyed without a
// stop, the view stops at once, without the settle pause (the window is gone already).

#include "device/DeviceRecord.h"
#include "video/StreamOwner.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <stop_token>
#include <thread>

namespace vx::access {
class LoginService;
}

namespace vx::video {

class SingleView final {
public:
    static constexpr int LoginTries = 3;
    static constexpr uint32_t LoginOutcomeWaitMs = 1500;
    static constexpr uint32_t SettleMs = 200;

    SingleView(vx::access::LoginService& logins, DevicePtr device, StreamKind kind, StreamOwner& owner);
    ~SingleView();
    SingleView(const SingleView&) = delete;
    SingleView& operator=(const SingleView&) = delete;

    // Starts the worker; returns at once. Once only.
    void start();
    // Asks for the stop; `stopped` runs on the worker once the stop and its pause are over.
    // Returns at once; only the first call counts. Without a start, `stopped` runs at once.
    void stop(std::function<void()> stopped);

    // How many logins the start tried.
    int loginAttempts() const { return m_loginAttempts.load(); }

private:
    void run(std::stop_token stop);
    void logInAndPlay(std::stop_token stop);
    bool loggedIn() const;

    vx::access::LoginService& m_logins;
    DevicePtr m_device;
    StreamKind m_kind;
    StreamOwner& m_owner;
    std::atomic<int> m_loginAttempts{0};
    std::atomic<bool> m_closing{false};
    std::mutex m_lock;
    std::condition_variable_any m_stopAsked;
    bool m_stopRequested = false;        // guarded by m_lock
    std::function<void()> m_stopped;     // guarded by m_lock
    std::jthread m_worker;
};

} // namespace vx::video

#include "video/SingleView.h"

#include "access/LoginService.h"
#include "platform/Clock.h"
#include "video/OnvifStreamStarts.h"

namespace vx::video {
namespace {

// The login's attempt is bounded by the SDK and its outcome by the service's time-out; this
// only bounds the wait should the service no longer run (the tool closing).
constexpr uint32_t LoginWaitLimitMs = 15000;
// How long the worker waits at a time for the stop request once the start is over.
constexpr uint32_t StopPollMs = 1000;

} // namespace

SingleView::SingleView(vx::access::LoginService& logins, DevicePtr device, StreamKind kind, StreamOwner& owner)
    : m_logins(logins)
    , m_device(std::move(device))
    , m_kind(kind)
    , m_owner(owner)
{
}

SingleView::~SingleView()
{
    m_closing.store(true);
    {
        std::lock_guard guard(m_lock);
        m_stopRequested = true;
    }
    if (m_worker.joinable()) {
        m_worker.request_stop();
        m_worker.join();
    }
}

void SingleView::start()
{
    if (m_worker.joinable())
        return;
    m_worker = std::jthread([this](std::stop_token stop) { run(stop); });
}

void SingleView::stop(std::function<void()> stopped)
{
    {
        std::lock_guard guard(m_lock);
        if (m_stopRequested)
            return;
        m_stopRequested = true;
        m_stopped = std::move(stopped);
    }
    if (!m_worker.joinable()) {
        std::function<void()> done;
        {
            std::lock_guard guard(m_lock);
            done = std::move(m_stopped);
        }
        if (done)
            done();
        return;
    }
    m_worker.request_stop();
}

void SingleView::run(std::stop_token stop)
{
    logInAndPlay(stop);
    for (;;) {
        std::unique_lock lock(m_lock);
        if (m_stopRequested)
            break;
        const auto deadline = std::chrono::steady_clock::now() + vx::platform::ToWallDuration(StopPollMs);
        m_stopAsked.wait_until(lock, stop, deadline, [this] { return m_stopRequested; });
    }
    const bool playing = m_owner.realHandle.load() > 0 || m_owner.port.load() > 0;
    StopStream(m_owner);
    // The player's last picture and sound settle before the window goes.
    if (playing && !m_closing.load())
        vx::platform::Sleep(SettleMs);
    std::function<void()> stopped;
    {
        std::lock_guard guard(m_lock);
        stopped = std::move(m_stopped);
    }
    if (stopped)
        stopped();
}

void SingleView::logInAndPlay(std::stop_token stop)
{
    if (!m_device)
        return;
    // An ONVIF camera has no session to open: its stream address comes from its media service
    // and the player reads the RTSP stream itself.
    if (m_device->transport.load() == Transport::Onvif) {
        StartOnvifStream(m_owner, *m_device, m_kind, stop);
        return;
    }
    for (int attempt = 0; attempt < LoginTries && !loggedIn() && !stop.stop_requested(); ++attempt) {
        ++m_loginAttempts;
        const vx::access::LoginRequestPtr request =
            m_logins.login(m_device, vx::access::LoginKind::Direct, LoginOutcomeWaitMs);
        if (!request)
            return;
        if (!m_logins.wait(request, vx::access::LoginService::Until::Settled, LoginWaitLimitMs, stop)) {
            m_logins.cancel(request);
            return;
        }
        if (request->outcome.load() == vx::access::LoginRequest::LoggedIn)
            break;
    }
    if (stop.stop_requested() || m_device->sessionHandle.load() <= 0 ||
        static_cast<int>(m_device->loginState.load()) <= 0)
        return;
    StartStream(m_owner, *m_device, m_kind);
}

bool SingleView::loggedIn() const
{
    return m_device->sessionHandle.load() > 0 || static_cast<int>(m_device->loginState.load()) > 0;
}

} // namespace vx::video

#include "access/LoginService.h"

#include "platform/Clock.h"
#include "platform/WaitProbe.h"
#include "sdk/netsdk/NetSdk.h"

#include <algorithm>
#include <new>
#include <string>

namespace vx::access {
namespace {

constexpr int EventLoggedIn = 4;
// How long an idle attempt thread waits for a request before it looks at its stop again.
constexpr uint32_t AttemptIdleWaitMs = 1000;

thread_local int t_lockDepth = 0;

// A tick never 0, so that 0 can mean "not yet".
uint32_t NowNonZero()
{
    const uint32_t now = vx::platform::GetTickCount();
    return now ? now : 1;
}

int32_t OutcomeOfEvent(int event) { return event == EventLoggedIn ? LoginRequest::LoggedIn : LoginRequest::Failed; }

} // namespace

// The service's lock, counted per thread so that a recording layer can ask whether a thread
// calls the SDK or sleeps while it holds it.
class LoginService::Locked final {
public:
    explicit Locked(std::mutex& lock) : m_guard(lock) { ++t_lockDepth; }
    ~Locked() { --t_lockDepth; }
    Locked(const Locked&) = delete;
    Locked& operator=(const Locked&) = delete;

private:
    std::lock_guard<std::mutex> m_guard;
};

bool LoginService::lockHeldHere() { return t_lockDepth > 0; }

LoginService::LoginService()
    : m_loginThread("login thread", [this](std::stop_token) { return pass(); })
{
    for (size_t i = 0; i < AttemptThreadCount; ++i)
        m_attemptThreads.push_back(std::make_unique<vx::platform::PollingThread>(
            "login attempt " + std::to_string(i + 1), [this](std::stop_token stop) { return attemptTurn(stop, false); }));
}

LoginService::~LoginService() { stop(); }

void LoginService::setRetryHook(RetryHook hook) { m_retryHook = std::move(hook); }

void LoginService::start()
{
    m_loginThread.start();
    for (const auto& thread : m_attemptThreads)
        thread->start();
}

void LoginService::requestStop()
{
    m_loginThread.requestStop();
    for (const auto& thread : m_attemptThreads)
        thread->requestStop();
    std::lock_guard guard(m_restartThreadsLock);
    m_stopping = true;
    for (const auto& thread : m_restartThreads)
        thread->requestStop();
}

void LoginService::stop()
{
    requestStop();
    // The login thread first: it is the one that starts restart threads.
    m_loginThread.stop();
    for (const auto& thread : m_attemptThreads)
        thread->stop();
    std::vector<std::unique_ptr<vx::platform::PollingThread>> restartThreads;
    {
        std::lock_guard guard(m_restartThreadsLock);
        restartThreads.swap(m_restartThreads);
    }
    for (const auto& thread : restartThreads)
        thread->stop();
}

size_t LoginService::restartThreadCount() const
{
    std::lock_guard guard(m_restartThreadsLock);
    return m_restartThreads.size();
}

void LoginService::growRestartThreads(size_t wanted)
{
    wanted = std::min(wanted, RestartAttemptLimit);
    std::lock_guard guard(m_restartThreadsLock);
    while (!m_stopping && m_restartThreads.size() < wanted) {
        auto thread = std::make_unique<vx::platform::PollingThread>(
            "restart login " + std::to_string(m_restartThreads.size() + 1),
            [this](std::stop_token stop) { return attemptTurn(stop, true); });
        thread->start();
        m_restartThreads.push_back(std::move(thread));
    }
}

LoginRequestPtr LoginService::login(const DevicePtr& device, LoginKind kind, uint32_t timeoutMs, Done done)
{
    if (!device)
        return nullptr;
    LoginRequestPtr request;
    try {
        request = std::make_shared<LoginRequest>();
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
    request->device = device;
    request->kind = kind;
    request->timeoutMs = timeoutMs;
    request->own.done = std::move(done);
    {
        Locked guard(m_lock);
        // A row's login counts its time-out from now; a direct one from its attempt's return.
        if (kind == LoginKind::Table)
            request->own.start = NowNonZero();
        m_pending.push_back(request);
        // A restarting device waits for the login thread's pass to make its first attempt.
        if (kind == LoginKind::Direct || device->stage.load() != DeviceStage::UpgradeRestarting)
            queueAttemptLocked(request);
    }
    m_attempts.notify_one();
    return request;
}

void LoginService::cancel(const LoginRequestPtr& request)
{
    if (!request)
        return;
    Finished finished;
    bool ended = false;
    {
        Locked guard(m_lock);
        ended = finishLocked(request, LoginRequest::Cancelled, 0, finished);
    }
    if (ended)
        settle(finished);
}

void LoginService::cancelTableLogins()
{
    std::vector<Finished> cancelled;
    {
        Locked guard(m_lock);
        const std::vector<LoginRequestPtr> pending = m_pending;
        for (const LoginRequestPtr& request : pending) {
            Finished finished;
            if (request->kind == LoginKind::Table && finishLocked(request, LoginRequest::Cancelled, 0, finished))
                cancelled.push_back(std::move(finished));
        }
        m_kept.clear();
    }
    for (const Finished& finished : cancelled)
        settle(finished);
}

void LoginService::onOutcome(int handle, int event)
{
    if (handle <= 0)
        return;
    Finished finished;
    bool ended = false;
    {
        Locked guard(m_lock);
        const auto it = std::find_if(m_pending.begin(), m_pending.end(),
                                     [handle](const LoginRequestPtr& r) { return r->handle.load() == handle; });
        if (it != m_pending.end()) {
            // A copy: finishing erases the list's element the iterator refers to.
            const LoginRequestPtr request = *it;
            ended = finishLocked(request, OutcomeOfEvent(event), event, finished);
        } else {
            // Bounded: an outcome whose attempt never returns (a handle not ours) ages out.
            if (m_kept.size() >= KeptOutcomeLimit)
                m_kept.pop_front();
            m_kept.emplace_back(handle, event);
        }
    }
    if (ended)
        settle(finished);
}

bool LoginService::wait(const LoginRequestPtr& request, Until until, uint32_t nominalMs, std::stop_token stop)
{
    if (!request)
        return false;
    vx::platform::NoteWait(nominalMs);
    const auto reached = [&request, until] {
        return until == Until::Settled ? request->settled.load() : request->attempted.load() || request->settled.load();
    };
    const auto deadline = std::chrono::steady_clock::now() + vx::platform::ToWallDuration(nominalMs);
    std::unique_lock lock(m_lock);
    return request->changed.wait_until(lock, stop, deadline, reached);
}

std::vector<LoginRequestPtr> LoginService::pending() const
{
    Locked guard(m_lock);
    return m_pending;
}

size_t LoginService::pendingCount() const
{
    Locked guard(m_lock);
    return m_pending.size();
}

uint32_t LoginService::pass()
{
    const uint32_t now = NowNonZero();
    std::vector<Finished> expired;
    std::vector<std::pair<LoginRequestPtr, uint32_t>> retrying;
    std::vector<LoginRequestPtr> firstRetries;
    bool queued = false;
    bool idle = false;
    size_t restartDemand = 0;
    {
        Locked guard(m_lock);
        const std::vector<LoginRequestPtr> pending = m_pending;
        for (const LoginRequestPtr& request : pending) {
            LoginRequest::Private& own = request->own;
            if (own.start != 0 && now - own.start > request->timeoutMs) {
                Finished finished;
                if (finishLocked(request, LoginRequest::TimedOut, 0, finished))
                    expired.push_back(std::move(finished));
                continue;
            }
            if (request->kind != LoginKind::Table)
                continue;
            const bool restarting = request->device->stage.load() == DeviceStage::UpgradeRestarting;
            // A row's login is attempted again for as long as the SDK finds no camera.
            if (!own.inFlight && request->handle.load() <= 0) {
                if (!restarting) {
                    queueAttemptLocked(request);
                    queued = true;
                } else if (own.retryStart == 0 && now - own.start >= RebootFirstAttemptMs) {
                    // Queued once its row says so (below), so the text never follows the outcome.
                    own.retryStart = now;
                    firstRetries.push_back(request);
                    continue;
                } else if (own.retryStart != 0 && static_cast<int32_t>(now - own.nextAttempt) >= 0) {
                    // Its own schedule: RestartRetryMs after its previous attempt began.
                    queueAttemptLocked(request);
                    queued = true;
                }
            }
            if (restarting && own.retryStart != 0)
                retrying.emplace_back(request, now - own.retryStart);
        }
        idle = m_pending.empty();
        restartDemand = m_restartQueue.size() + m_restartBusy + firstRetries.size();
    }
    growRestartThreads(restartDemand);
    for (const Finished& finished : expired)
        settle(finished);
    // The row's progress is told under the request's progress lock and only while its outcome
    // is open: the outcome's own texts (settle) wait for that lock, so they always come last.
    // Only a change of the whole seconds shown is told (a hundred restarting rows would
    // otherwise post ten texts a second each).
    const auto tell = [this](const LoginRequestPtr& request, uint32_t since) {
        std::lock_guard progress(request->progressLock);
        const auto second = static_cast<int32_t>(since / 1000);
        if (m_retryHook && request->outcome.load() == LoginRequest::Pending &&
            second != request->own.shownSecond) {
            request->own.shownSecond = second;
            m_retryHook(request, since);
        }
    };
    for (const auto& [request, since] : retrying)
        tell(request, since);
    for (const LoginRequestPtr& request : firstRetries)
        tell(request, 0);
    if (!firstRetries.empty()) {
        Locked guard(m_lock);
        for (const LoginRequestPtr& request : firstRetries)
            if (request->outcome.load() == LoginRequest::Pending && !request->own.inFlight)
                queueAttemptLocked(request);
        queued = true;
    }
    if (queued) {
        m_attempts.notify_all();
        m_restartAttempts.notify_all();
    }
    return idle ? LoginIdlePauseMs : LoginPassPauseMs;
}

void LoginService::attempt(const LoginRequestPtr& request)
{
    if (request->outcome.load() != LoginRequest::Pending) {
        Locked guard(m_lock);
        request->own.inFlight = false;
        return;
    }
    const DeviceRecord& device = *request->device;
    const std::string address = RecordText(device, device.ipAddress);
    const std::string user = RecordText(device, device.userName);
    const std::string password = RecordText(device, device.password);
    const auto port = static_cast<unsigned short>(device.port & 0xFFFF);
    attemptReturned(request, IP_NET_DVR_Login(address.c_str(), port, user.c_str(), password.c_str(), nullptr));
}

void LoginService::attemptReturned(const LoginRequestPtr& request, int handle)
{
    Finished finished;
    bool live = false;
    bool ended = false;
    int kept = 0;
    {
        Locked guard(m_lock);
        request->own.inFlight = false;
        request->handle.store(handle);
        request->attempted.store(true);
        live = request->outcome.load() == LoginRequest::Pending;
        if (live) {
            if (request->kind == LoginKind::Direct)
                request->own.start = NowNonZero();
            if (handle > 0)
                kept = takeKeptOutcomeLocked(handle);
            if (kept != 0)
                ended = finishLocked(request, OutcomeOfEvent(kept), kept, finished);
            else if (handle <= 0 && request->kind == LoginKind::Direct)
                ended = finishLocked(request, LoginRequest::Failed, 0, finished);
        }
    }
    request->changed.notify_all();
    if (!live) {
        // Cancelled or timed out while the SDK was still connecting: nobody takes this session.
        if (handle > 0)
            IP_NET_DVR_Logout(handle);
        return;
    }
    // A row's session is taken up again by the SDK after a camera's restart; a login already
    // known to have failed has no session to take up.
    const bool failed = kept != 0 && OutcomeOfEvent(kept) == LoginRequest::Failed;
    if (handle > 0 && request->kind == LoginKind::Table && !failed)
        IP_NET_DVR_SetAutoReconnect(handle, 1);
    if (ended)
        settle(finished);
}

bool LoginService::finishLocked(LoginRequestPtr request, int32_t outcome, int32_t event, Finished& finished)
{
    // `request` is taken by value: the caller's reference may be an element of the list erased below.
    const auto it = std::find(m_pending.begin(), m_pending.end(), request);
    if (it == m_pending.end())
        return false;
    m_pending.erase(it);
    request->event.store(event);
    request->outcome.store(outcome);
    finished.request = request;
    finished.done = std::move(request->own.done);
    request->own.done = nullptr;
    return true;
}

int LoginService::takeKeptOutcomeLocked(int handle)
{
    const auto it = std::find_if(m_kept.begin(), m_kept.end(), [handle](const auto& e) { return e.first == handle; });
    if (it == m_kept.end())
        return 0;
    const int event = it->second;
    m_kept.erase(it);
    return event;
}

void LoginService::queueAttemptLocked(const LoginRequestPtr& request)
{
    request->own.inFlight = true;
    const bool restarting =
        request->kind == LoginKind::Table && request->device->stage.load() == DeviceStage::UpgradeRestarting;
    (restarting ? m_restartQueue : m_attemptQueue).push_back(request);
}

void LoginService::settle(const Finished& finished)
{
    const LoginRequestPtr& request = finished.request;
    DeviceRecord& device = *request->device;
    const int handle = request->handle.load();
    switch (request->outcome.load()) {
    case LoginRequest::LoggedIn:
        device.sessionHandle.store(handle);
        device.loginState.store(LoginState::LoggedIn);
        break;
    case LoginRequest::Failed:
        if (handle > 0 && request->kind == LoginKind::Table)
            device.sessionHandle.store(handle);
        else if (handle > 0)
            IP_NET_DVR_Logout(handle);
        device.loginState.store(LoginState::Failed);
        break;
    case LoginRequest::TimedOut:
        if (handle > 0) {
            IP_NET_DVR_Logout(handle);
            // A success that raced with the time-out may have stored the handle already.
            int stored = handle;
            device.sessionHandle.compare_exchange_strong(stored, 0);
        }
        device.loginState.store(LoginState::Failed);
        break;
    default: // cancelled: the record is left as it is
        if (handle > 0)
            IP_NET_DVR_Logout(handle);
        break;
    }
    // A progress text being posted for this request goes first (see pass()).
    { std::lock_guard progress(request->progressLock); }
    if (finished.done)
        finished.done(request);
    {
        Locked guard(m_lock);
        request->settled.store(true);
    }
    request->changed.notify_all();
}

uint32_t LoginService::attemptTurn(std::stop_token stop, bool restarting)
{
    std::deque<LoginRequestPtr>& queue = restarting ? m_restartQueue : m_attemptQueue;
    std::condition_variable_any& queued = restarting ? m_restartAttempts : m_attempts;
    LoginRequestPtr request;
    {
        std::unique_lock lock(m_lock);
        const auto deadline = std::chrono::steady_clock::now() + vx::platform::ToWallDuration(AttemptIdleWaitMs);
        if (!queued.wait_until(lock, stop, deadline, [&queue] { return !queue.empty(); }))
            return 0;
        request = std::move(queue.front());
        queue.pop_front();
        if (restarting) {
            // The retry interval counts from the attempt's beginning; the row counts from it too.
            const uint32_t now = NowNonZero();
            request->own.retryStart = now;
            request->own.nextAttempt = now + RestartRetryMs;
            ++m_restartBusy;
        }
    }
    attempt(request);
    if (restarting) {
        Locked guard(m_lock);
        --m_restartBusy;
    }
    return 0;
}

} // namespace vx::access

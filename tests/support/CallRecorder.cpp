/*
 * Installs process-wide probes on SDK calls and platform waits, and all of them feed one shared
 * Recording. A call is kept, with its thread and login-lock flags, when it is made on the watched
 * thread or under the login service's lock; otherwise it is only counted by name. Constructing a
 * CallRecorder resets the recording, pause and resume switch its active flag, and the accessors
 * copy out or filter the kept calls while holding the recording's mutex.
 */
#include "support/CallRecorder.h"

#include "access/LoginService.h"
#include "platform/WaitProbe.h"
#include "sdk/netsdk/CallProbe.h"

#include <map>
#include <mutex>

namespace vx::test {
namespace {

// The recording itself outlives every recorder: a probe that started on another thread just
// before a recorder went still finds it.
struct Recording {
    std::mutex lock;
    bool active = false;
    std::thread::id watched;
    std::vector<RecordedCall> kept;
    std::map<std::string, size_t> elsewhere;
};

Recording& TheRecording()
{
    static Recording* recording = new Recording(); // never freed: probes may run until exit
    return *recording;
}

void Record(const char* what)
{
    Recording& r = TheRecording();
    // The login lock is asked about before the recording's mutex is taken, so that mutex is never
    // held while calling into the login service.
    const bool locked = vx::access::LoginService::lockHeldHere();
    std::lock_guard guard(r.lock);
    if (!r.active)
        return;
    const bool watched = std::this_thread::get_id() == r.watched;
    // A call made both on the watched thread and under the lock is kept once, with both flags set.
    if (watched || locked)
        r.kept.push_back(RecordedCall{what, watched, locked});
    else
        ++r.elsewhere[what];
}

void OnCall(const char* function) { Record(function); }
void OnWait(uint32_t) { Record("wait"); }

} // namespace

CallRecorder::CallRecorder(std::thread::id watched)
{
    Recording& r = TheRecording();
    {
        std::lock_guard guard(r.lock);
        r.active = true;
        r.watched = watched;
        // Calls from an earlier recorder are dropped, so each recorder starts empty.
        r.kept.clear();
        r.elsewhere.clear();
    }
    vx::netsdk::SetCallProbe(&OnCall);
    vx::platform::SetWaitProbe(&OnWait);
}

CallRecorder::~CallRecorder()
{
    // The probes are removed before pausing; a probe call already under way still reaches Record
    // but keeps nothing once the flag is cleared.
    vx::netsdk::SetCallProbe(nullptr);
    vx::platform::SetWaitProbe(nullptr);
    pause();
}

void CallRecorder::pause()
{
    Recording& r = TheRecording();
    std::lock_guard guard(r.lock);
    r.active = false;
}

void CallRecorder::resume()
{
    Recording& r = TheRecording();
    std::lock_guard guard(r.lock);
    r.active = true;
}

std::vector<RecordedCall> CallRecorder::onWatchedThread() const
{
    Recording& r = TheRecording();
    std::lock_guard guard(r.lock);
    std::vector<RecordedCall> calls;
    for (const RecordedCall& call : r.kept)
        if (call.onWatchedThread)
            calls.push_back(call);
    return calls;
}

std::vector<RecordedCall> CallRecorder::underLoginLock() const
{
    Recording& r = TheRecording();
    std::lock_guard guard(r.lock);
    std::vector<RecordedCall> calls;
    for (const RecordedCall& call : r.kept)
        if (call.underLoginLock)
            calls.push_back(call);
    return calls;
}

size_t CallRecorder::elsewhere(const std::string& what) const
{
    Recording& r = TheRecording();
    std::lock_guard guard(r.lock);
    const auto it = r.elsewhere.find(what);
    // A name never seen counts as 0.
    return it == r.elsewhere.end() ? 0 : it->second;
}

std::string Describe(const std::vector<RecordedCall>& calls)
{
    std::string text;
    for (const RecordedCall& call : calls) {
        if (!text.empty())
            text += ", ";
        text += call.what;
        if (call.underLoginLock)
            text += " (under the login lock)";
    }
    return text;
}

} // namespace vx::test

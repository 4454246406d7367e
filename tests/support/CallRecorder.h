#pragma once
// A recording layer over the SDK and the waits: while a CallRecorder lives, every IP_NET_DVR_*
// call and every platform wait (Sleep, AutoResetEvent, a wait for a login) of the process is
// seen with its calling thread and whether that thread held the login service's lock. Calls on
// the watched thread (the test's UI thread) and calls under that lock are kept; the rest are
// only counted per function, to show the recording was live. One recorder at a time.

#include <cstddef>
#include <string>
#include <thread>
#include <vector>

namespace vx::test {

struct RecordedCall {
    std::string what; // the SDK function, or "wait"
    bool onWatchedThread = false;
    bool underLoginLock = false;
};

class CallRecorder final {
public:
    explicit CallRecorder(std::thread::id watched = std::this_thread::get_id());
    ~CallRecorder();
    CallRecorder(const CallRecorder&) = delete;
    CallRecorder& operator=(const CallRecorder&) = delete;

    // Stops recording (the probes stay installed but keep nothing more).
    void pause();
    void resume();

    std::vector<RecordedCall> onWatchedThread() const;
    std::vector<RecordedCall> underLoginLock() const;
    // How often `what` was seen on any other thread.
    size_t elsewhere(const std::string& what) const;

};

// "IP_NET_DVR_Login (under the login lock), wait, ..." for a failure message.
std::string Describe(const std::vector<RecordedCall>& calls);

} // namespace vx::test

#pragma once
// Records what the SDK reports through its two callbacks, so tests can wait for an event or
// a reply (bounded waits on wall time) and inspect what arrived.

#include "sdk/netsdk/NetSdk.h"

#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace vx::netsdk::test {

struct StatusRecord {
    int handle = 0;
    int event = 0;
};

struct ReplyRecord {
    int handle = 0;
    int replyCode = 0;
    std::string text;
    int command() const { return replyCode & 0x00FFFFFF; }
    bool refused() const { return (replyCode >> 24) < 0; }
};

class SdkEvents final {
public:
    // Registers both callbacks with the SDK.
    void attach();

    // Forgets everything recorded (between two labs of one test).
    void clear();
    std::vector<StatusRecord> statuses() const;
    std::vector<ReplyRecord> replies() const;
    std::vector<ReplyRecord> repliesFor(int handle, int command) const;

    // Waits until the handle has reported an event from the set; returns it, or 0 on timeout.
    int waitStatus(int handle, std::initializer_list<int> events, int wallMs = 10000);
    // Waits until at least count replies for (handle, command) have arrived.
    bool waitReplies(int handle, int command, size_t count = 1, int wallMs = 10000);
    // Waits for any condition over the recorded state.
    bool waitFor(const std::function<bool()>& done, int wallMs = 10000);

    // Runs inside each reply callback (before it is recorded), e.g. to sleep or log out.
    std::function<void(const ReplyRecord&)> onReply;

private:
    static int statusCallback(int handle, int event, long value, void* user);
    static int replyCallback(int handle, int replyCode, const char* text, void* user);

    mutable std::mutex m_lock;
    std::condition_variable m_changed;
    std::vector<StatusRecord> m_statuses;
    std::vector<ReplyRecord> m_replies;
};

// Polls a condition until it holds or the wall time has passed.
bool Eventually(const std::function<bool()>& condition, int wallMs = 10000);

} // namespace vx::netsdk::test

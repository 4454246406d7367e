#pragma once
// Reading a camera's state back after it accepted a change. A read is a GetDVRConfig request
// with a read code; the camera answers with a document of its current state. The reading
// thread waits (bounded, interruptible) for that reply; the reply callback hands the text to
// the read waiting for that session and code, oldest first.
//
// Read codes (docs/protocol.md): the state documents 201 (device information with the clock),
// 206 (language), 300 (network) and 500 (media configuration), and for every configuration
// code C the section read ReadCodeOf(C) (the second document root of a code: SecondReadCodeOf).
//
// Threads: any thread but the UI thread reads; SDK callback threads deliver.

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <stop_token>
#include <string>

namespace vx::access {

inline constexpr int ReadCodeBase = 0x100000;
inline constexpr int SecondRootReadBase = 0x200000;
constexpr int ReadCodeOf(int setCode) { return ReadCodeBase + setCode; }
constexpr int SecondReadCodeOf(int setCode) { return SecondRootReadBase + setCode; }
// The state documents.
inline constexpr int ReadDeviceInfo = 201;
inline constexpr int ReadLanguage = 206;
inline constexpr int ReadNetwork = 300;
inline constexpr int ReadMediaConfig = 500;
// The camera's factory settings (title, language, product name, factory address).
inline constexpr int ReadFactoryDefaults = ReadCodeBase + 1096;
// The stored configuration and audio files: kind, size and CRC-32.
inline constexpr int ReadStoredConfigFile = 0x300001;
inline constexpr int ReadStoredAudioFile = 0x300002;

// How long a read waits for its reply (nominal ms).
inline constexpr uint32_t ReadBackWaitMs = 5000;

struct ReadAnswer {
    bool answered = false; // a reply came in time
    bool refused = false;  // the camera refused the read (bit 31)
    std::string text;      // the reply's document
    bool usable() const { return answered && !refused; }
};

class ReadBackBox final {
    struct Waiter;

public:
    // A read sent and not yet awaited. Several may be out at once, so that one thread reads many
    // cameras in the time of the slowest answer rather than of all answers together.
    class Ticket final {
        friend class ReadBackBox;
        std::shared_ptr<Waiter> m_waiter;
        bool m_sent = false;
        std::chrono::steady_clock::time_point m_deadline;
    };

    // Sends the read on the session and waits for its reply: at most `nominalMs`, less when
    // `stop` is requested. Not answered when the request could not be sent.
    ReadAnswer read(int handle, int code, uint32_t nominalMs = ReadBackWaitMs, std::stop_token stop = {});
    // The two halves of read(): the request leaves now; its answer is awaited until `nominalMs`
    // after it left (less when `stop` is requested). Every ticket sent must be awaited.
    Ticket send(int handle, int code, uint32_t nominalMs = ReadBackWaitMs);
    ReadAnswer await(const Ticket& ticket, std::stop_token stop = {});

    // From the reply callback: true when a waiting read took the reply.
    bool deliver(int handle, int command, bool refused, const char* text);

private:
    struct Waiter {
        int handle = 0;
        int code = 0;
        bool done = false;
        ReadAnswer answer;
        // Its own: a reply wakes the one read it answers, not every read waiting (250 threads of
        // a configuration run each woke for every reply of every camera).
        std::condition_variable_any answered;
    };
    std::mutex m_lock;
    std::deque<std::shared_ptr<Waiter>> m_waiters;
};

} // namespace vx::access

#pragma once
// The time synchronisation's read-back. Once a camera has accepted the clock (1005), its device
// information (201) must show the time that was sent, advanced by the time passed since.
//
// The camera's clock runs on nominal time, as the platform clock's ticks do, so the time passed
// is measured in nominal ticks: from the send of the clock to the reply of the read. The camera
// can show neither less than the time sent nor more than the time sent plus that round trip;
// it is verified when it lies within ClockToleranceSeconds of that span (the texts have whole
// seconds, and the camera sets its clock some moment after the send).
//
// The reads run while the command waits for the answers: a few reader threads take each camera
// as soon as its answer is in, so the command only gets longer by the reads of the cameras that
// answered last.
//
// Threads: the command worker adds the cameras and asks for the verdicts; the readers read;
// the reply callback sets the answers they look at.

#include "batch/ReadBackVerdict.h"
#include "device/DeviceRecord.h"

#include <condition_variable>
#include <cstdint>
#include <ctime>
#include <memory>
#include <mutex>
#include <optional>
#include <stop_token>
#include <string_view>
#include <thread>
#include <vector>

namespace vx::access {
class ReadBackBox;
struct ReadAnswer;
} // namespace vx::access

namespace vx::batch {

inline constexpr int64_t ClockToleranceSeconds = 2;
// Cameras read at once while the command waits.
inline constexpr size_t ClockReaderCount = 4;
// How often an idle reader looks for an answered camera (nominal ms).
inline constexpr uint32_t ClockReaderPollMs = 100;

// The clock sent to a camera.
struct SentClock {
    int64_t civilSeconds = 0; // the time in the document, as seconds since 1970 of that calendar time
    uint32_t tick = 0;        // nominal tick of the send
};

// Seconds since 1970 of the calendar time (no time zone applied: the camera keeps the PC's
// local time as it was sent).
int64_t CivilSeconds(const std::tm& calendarTime);
// "YYYYMMDD hh:mm:ss" as civil seconds; absent for any other text.
std::optional<int64_t> ParseClockText(std::string_view text);

// The verdict on a 201 read whose reply arrived at nominal tick `repliedTick`.
ReadBackVerdict CheckClockReadBack(const SentClock& sent, const vx::access::ReadAnswer& answer, uint32_t repliedTick);

class ClockReadBacks final {
public:
    // Reads on `box` until finish(); `stop` (the command's) ends every read and wait at once.
    ClockReadBacks(vx::access::ReadBackBox& box, std::stop_token stop);
    ~ClockReadBacks();
    ClockReadBacks(const ClockReadBacks&) = delete;
    ClockReadBacks& operator=(const ClockReadBacks&) = delete;

    // After the camera's clock was sent: read once its clock-setting answer is Done.
    void add(const DevicePtr& device, const SentClock& sent);
    // No more answers are waited for: the cameras answered by now are read, then the readers
    // are joined (each read is bounded by the read-back wait).
    void finish();
    // After finish(): the verdict of a camera that was read, absent for one whose clock-setting
    // answer was not in by then (the command reports that as the clock setting's failure).
    std::optional<ReadBackVerdict> verdict(const DevicePtr& device) const;

private:
    struct Entry {
        DevicePtr device;
        SentClock sent;
        bool taken = false; // a reader took it: its answer was in
        ReadBackVerdict verdict;
    };
    // The next answered camera not yet taken (marked taken), or null.
    std::shared_ptr<Entry> takeAnsweredLocked();
    void readLoop();

    vx::access::ReadBackBox& m_box;
    std::stop_token m_stop;
    mutable std::mutex m_lock;
    std::condition_variable_any m_wake;
    std::vector<std::shared_ptr<Entry>> m_entries;
    bool m_finishing = false;
    std::vector<std::thread> m_readers; // joined by finish()
};

} // namespace vx::batch

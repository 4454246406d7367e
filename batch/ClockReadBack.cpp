/*
 * Parses a camera's clock text, judges a read-back against the clock that was sent, and runs a
 * small pool of reader threads. add() queues entries under the lock. Readers take each entry whose
 * clock-setting answer is Done, read its device information outside the lock, and store the
 * verdict on the shared entry. finish() wakes and joins the readers, after which verdict() reports
 * each entry that was read. Entries are never removed.
 */
#include "batch/ClockReadBack.h"

#include "access/ReadBack.h"
#include "platform/Clock.h"

#include <algorithm>

namespace vx::batch {
namespace {

// The digits of `text` from `at`, `count` of them; absent when one is not a digit.
std::optional<int> Digits(std::string_view text, size_t at, size_t count)
{
    // The caller keeps at + count within the text: ParseClockText checks the length of 17 first.
    int value = 0;
    for (size_t i = at; i < at + count; ++i) {
        if (text[i] < '0' || text[i] > '9')
            return std::nullopt;
        value = value * 10 + (text[i] - '0');
    }
    return value;
}

} // namespace

int64_t CivilSeconds(const std::tm& calendarTime)
{
    std::tm copy = calendarTime;
    copy.tm_isdst = 0;
    // timegm reads the fields as UTC, so the result does not depend on the PC's time zone; the
    // copy leaves the caller's tm unchanged.
    return static_cast<int64_t>(timegm(&copy));
}

std::optional<int64_t> ParseClockText(std::string_view text)
{
    // "YYYYMMDD hh:mm:ss"
    if (text.size() != 17 || text[8] != ' ' || text[11] != ':' || text[14] != ':')
        return std::nullopt;
    // The fields sit at fixed offsets around the separators checked above: year 0-3, month 4-5,
    // day 6-7, hour 9-10, minute 12-13, second 15-16.
    const auto year = Digits(text, 0, 4), month = Digits(text, 4, 2), day = Digits(text, 6, 2);
    const auto hour = Digits(text, 9, 2), minute = Digits(text, 12, 2), second = Digits(text, 15, 2);
    if (!year || !month || !day || !hour || !minute || !second || *month < 1 || *month > 12 || *day < 1 ||
        *day > 31 || *hour > 23 || *minute > 59 || *second > 60)
        return std::nullopt;
    std::tm t{};
    t.tm_year = *year - 1900;
    t.tm_mon = *month - 1;
    t.tm_mday = *day;
    t.tm_hour = *hour;
    t.tm_min = *minute;
    t.tm_sec = *second;
    return CivilSeconds(t);
}

ReadBackVerdict CheckClockReadBack(const SentClock& sent, const vx::access::ReadAnswer& answer, uint32_t repliedTick)
{
    const std::optional<std::string> time = RootAttribute(answer, "DeviceInfo", "Time");
    const std::optional<int64_t> shown = time ? ParseClockText(*time) : std::nullopt;
    // A missing Time attribute, or text that does not parse, counts as unanswered rather than as a
    // differing clock.
    if (!shown)
        return ReadBackVerdict::unanswered();
    // Whole seconds from the send to the reply, rounded up (unsigned: the tick wraps).
    const int64_t roundTrip = (static_cast<int64_t>(repliedTick - sent.tick) + 999) / 1000;
    // With 1000 s sent and a 1500 ms round trip (rounded up to 2 s), shown times 998 to 1004 are
    // verified; 997 or 1005 differ.
    if (*shown < sent.civilSeconds - ClockToleranceSeconds ||
        *shown > sent.civilSeconds + roundTrip + ClockToleranceSeconds)
        return ReadBackVerdict::differs("Time");
    return ReadBackVerdict::verified();
}

ClockReadBacks::ClockReadBacks(vx::access::ReadBackBox& box, std::stop_token stop) : m_box(box), m_stop(std::move(stop))
{
    for (size_t i = 0; i < ClockReaderCount; ++i)
        m_readers.emplace_back([this] { readLoop(); });
}

// finish() runs here too, so the readers are always joined; a second call only finds them no
// longer joinable.
ClockReadBacks::~ClockReadBacks() { finish(); }

void ClockReadBacks::add(const DevicePtr& device, const SentClock& sent)
{
    {
        std::lock_guard guard(m_lock);
        auto entry = std::make_shared<Entry>();
        entry->device = device;
        entry->sent = sent;
        m_entries.push_back(std::move(entry));
    }
    // Waking a reader takes effect only once the answer is Done; until then the readers find the
    // entry on a later poll.
    m_wake.notify_one();
}

void ClockReadBacks::finish()
{
    {
        std::lock_guard guard(m_lock);
        m_finishing = true;
    }
    m_wake.notify_all();
    // Each join waits for that reader's current read, which is bounded by the read-back wait.
    for (std::thread& reader : m_readers)
        if (reader.joinable())
            reader.join();
}

std::optional<ReadBackVerdict> ClockReadBacks::verdict(const DevicePtr& device) const
{
    std::lock_guard guard(m_lock);
    const auto it = std::find_if(m_entries.begin(), m_entries.end(),
                                 [&](const std::shared_ptr<Entry>& e) { return e->device == device; });
    if (it == m_entries.end() || !(*it)->taken)
        return std::nullopt;
    return (*it)->verdict;
}

std::shared_ptr<ClockReadBacks::Entry> ClockReadBacks::takeAnsweredLocked()
{
    for (const std::shared_ptr<Entry>& entry : m_entries)
        if (!entry->taken && entry->device->timeSyncResult == WaitOutcome::Done) {
            entry->taken = true;
            return entry;
        }
    return nullptr;
}

void ClockReadBacks::readLoop()
{
    for (;;) {
        std::shared_ptr<Entry> entry;
        {
            std::unique_lock lock(m_lock);
            // The answers are set by the reply callback, which does not wake the readers: they
            // look again every poll, and at once when the command finishes.
            m_wake.wait_for(lock, m_stop, vx::platform::ToWallDuration(ClockReaderPollMs), [&] {
                // Marking the entry taken under the lock keeps any other reader from reading the
                // same camera.
                entry = takeAnsweredLocked();
                return entry || m_finishing;
            });
            // While finishing, a reader still takes answered entries and returns only when none
            // remain; a stop request ends it unless an entry was just taken.
            if (!entry && (m_finishing || m_stop.stop_requested()))
                return;
        }
        // A poll timeout with nothing answered: look again.
        if (!entry)
            continue;
        const vx::access::ReadAnswer answer = m_box.read(entry->device->sessionHandle.load(),
                                                         vx::access::ReadDeviceInfo, vx::access::ReadBackWaitMs, m_stop);
        // The tick is taken after the read returns, so the span allowed covers the whole time
        // since the send.
        const ReadBackVerdict verdict = CheckClockReadBack(entry->sent, answer, vx::platform::GetTickCount());
        // Written under the lock because verdict() reads it from the command worker.
        std::lock_guard guard(m_lock);
        entry->verdict = verdict;
    }
}

} // namespace vx::batch

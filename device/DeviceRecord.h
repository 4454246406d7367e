#pragma once
// One camera found by a search, for as long as its row is shown. The record starts with the
// 4068-byte SearchRecord exactly as the SDK delivered it (the SDK takes the record back with
// that size when the camera's network settings change), followed by the tool's per-device
// state in a fixed order.
//
// Threads: the UI thread, the SDK's callback threads, the event, login and watcher threads
// and per-device workers all touch a record. Every integer field is therefore atomic (one
// writer at a time by the flow of the commands, readers poll). The texts that change after
// creation (addresses, cloud ID, versions, status text) are guarded by `textLock`; use the
// helpers below instead of touching them directly. Header only: both the discovery and the
// access libraries use it.

#include "sdk/netsdk/SearchRecord.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

// Number of configuration reply flags, one per configuration section.
inline constexpr int ReplyFlagCount = 23;
inline constexpr int StatusTextChars = 256;

struct DeviceRecord final : SearchRecord {
    char currentVersion[256] = {};           // "FileSystemVersion" reported by the camera
    char newVersion[256] = {};               // version read back after an upgrade
    char fsIdentify[32] = {};                // "FileSystemIdentify" from the version reply
    std::atomic<int32_t> row{0};             // list row showing the device now
    std::atomic<int32_t> originalRow{0};     // row given at insertion, never changed afterwards
    std::atomic<int32_t> sessionHandle{0};   // above 0 while a session exists
    std::atomic<int32_t> loginState{0};      // 0 none, 1 logged in, -1 failed
    std::atomic<int32_t> result{0};          // current command: 0 pending, 1 success, 2 failure
    std::atomic<int32_t> uploadKind{0};      // 2 while a file upload of a batch is outstanding
    std::atomic<int32_t> uploadOk{0};        // 1 when the camera reported the upload as done
    std::atomic<int32_t> upgradeMode{0};     // 1 one file, 2 directory
    std::atomic<int32_t> stage{0};           // 0 none, 1-3 upgrade phases, 4 login after a search
    char16_t statusText[StatusTextChars] = {}; // status column text; the last character stays 0
    std::atomic<int32_t> upgradeSubstate{0};
    std::atomic<uint32_t> upgradeTick{0};
    std::atomic<int32_t> timeSyncResult{0};  // 1 done, 2 failed
    std::atomic<int32_t> restoreState{0};    // 1 done, 2 failed, 3 not logged in
    std::atomic<void*> owner{nullptr};       // the main window, for per-device workers
    std::jthread workerThread;               // per-device worker of device-setting commands
    std::atomic<int32_t> done{0};            // 1 when the per-device worker has finished
    std::atomic<int32_t> replyFlags[ReplyFlagCount] = {}; // 0 waiting, 1 accepted, -1 rejected
    std::atomic<int32_t> ipConflict{0};
    std::atomic<int32_t> upgradeErrorReported{0};

    // Not part of the per-device state: guards the texts above and in the SearchRecord.
    mutable std::mutex textLock;

    DeviceRecord() : SearchRecord{} {}
    DeviceRecord(const DeviceRecord&) = delete;
    DeviceRecord& operator=(const DeviceRecord&) = delete;
};

// The fields must follow the SearchRecord in this order; the SDK reads the first 4068 bytes.
// GCC computes offsetof for this non-standard-layout type; the checks keep the order fixed.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
static_assert(offsetof(DeviceRecord, serialNumber) == 0);
static_assert(offsetof(DeviceRecord, cloudId) == 4036);
static_assert(offsetof(DeviceRecord, currentVersion) == sizeof(SearchRecord));
static_assert(offsetof(DeviceRecord, newVersion) == offsetof(DeviceRecord, currentVersion) + 256);
static_assert(offsetof(DeviceRecord, fsIdentify) == offsetof(DeviceRecord, newVersion) + 256);
static_assert(offsetof(DeviceRecord, row) >= offsetof(DeviceRecord, fsIdentify) + 32);
static_assert(offsetof(DeviceRecord, originalRow) > offsetof(DeviceRecord, row));
static_assert(offsetof(DeviceRecord, sessionHandle) > offsetof(DeviceRecord, originalRow));
static_assert(offsetof(DeviceRecord, loginState) > offsetof(DeviceRecord, sessionHandle));
static_assert(offsetof(DeviceRecord, result) > offsetof(DeviceRecord, loginState));
static_assert(offsetof(DeviceRecord, uploadKind) > offsetof(DeviceRecord, result));
static_assert(offsetof(DeviceRecord, uploadOk) > offsetof(DeviceRecord, uploadKind));
static_assert(offsetof(DeviceRecord, upgradeMode) > offsetof(DeviceRecord, uploadOk));
static_assert(offsetof(DeviceRecord, stage) > offsetof(DeviceRecord, upgradeMode));
static_assert(offsetof(DeviceRecord, statusText) > offsetof(DeviceRecord, stage));
static_assert(offsetof(DeviceRecord, upgradeSubstate) >= offsetof(DeviceRecord, statusText) + 2 * StatusTextChars);
static_assert(offsetof(DeviceRecord, upgradeTick) > offsetof(DeviceRecord, upgradeSubstate));
static_assert(offsetof(DeviceRecord, timeSyncResult) > offsetof(DeviceRecord, upgradeTick));
static_assert(offsetof(DeviceRecord, restoreState) > offsetof(DeviceRecord, timeSyncResult));
static_assert(offsetof(DeviceRecord, owner) > offsetof(DeviceRecord, restoreState));
static_assert(offsetof(DeviceRecord, workerThread) > offsetof(DeviceRecord, owner));
static_assert(offsetof(DeviceRecord, done) > offsetof(DeviceRecord, workerThread));
static_assert(offsetof(DeviceRecord, replyFlags) > offsetof(DeviceRecord, done));
static_assert(offsetof(DeviceRecord, ipConflict) >= offsetof(DeviceRecord, replyFlags) + 4 * ReplyFlagCount);
static_assert(offsetof(DeviceRecord, upgradeErrorReported) > offsetof(DeviceRecord, ipConflict));
#pragma GCC diagnostic pop
static_assert(sizeof(std::atomic<int32_t>) == 4 && std::atomic<int32_t>::is_always_lock_free);

// Texts of a record, read and written under its text lock. `field` must be one of the
// record's own char arrays (SearchRecord texts or versions).
template <size_t N>
std::string RecordText(const DeviceRecord& record, const char (&field)[N])
{
    std::lock_guard guard(record.textLock);
    size_t length = 0;
    while (length < N && field[length])
        ++length;
    return std::string(field, length);
}

template <size_t N>
void SetRecordText(DeviceRecord& record, char (&field)[N], std::string_view text)
{
    std::lock_guard guard(record.textLock);
    const size_t length = text.size() < N - 1 ? text.size() : N - 1;
    for (size_t i = 0; i < N; ++i)
        field[i] = i < length ? text[i] : '\0';
}

// The status text: cut to 255 characters, the last character always 0.
inline void SetStatusText(DeviceRecord& record, std::u16string_view text)
{
    std::lock_guard guard(record.textLock);
    const size_t length = text.size() < StatusTextChars - 1 ? text.size() : StatusTextChars - 1;
    for (size_t i = 0; i < StatusTextChars; ++i)
        record.statusText[i] = i < length ? text[i] : u'\0';
}

inline std::u16string StatusText(const DeviceRecord& record)
{
    std::lock_guard guard(record.textLock);
    size_t length = 0;
    while (length < StatusTextChars - 1 && record.statusText[length])
        ++length;
    return std::u16string(record.statusText, length);
}

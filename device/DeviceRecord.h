#pragma once
// One camera found by a search, for as long as its row is shown. The record starts with the
// 4068-byte SearchRecord exactly as the SDK delivered it (the SDK takes the record back with
// that size when the camera's network settings change), followed by the tool's per-device
// state.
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
#include <memory>

// Number of configuration reply flags, one per configuration section.
inline constexpr int ReplyFlagCount = 23;
inline constexpr int StatusTextChars = 256;

// The states a record's integer fields take. Stored as their 32-bit values, since callbacks
// and watchers read them without a lock.
// ReAddressed: the image test is moving the camera to a new address (no login this cycle).
enum class LoginState : int32_t { None = 0, LoggedIn = 1, Failed = -1, ReAddressed = -2 };
// What the device's current session is for.
enum class DeviceStage : int32_t {
    None = 0,
    UpgradeFirst = 1,      // upgrade phases: 1 to 3
    UpgradeLogin = 2,      // first login, version read and upload of an upgrade
    UpgradeRestarting = 3, // login after the camera restarted into the new firmware
    SearchLogin = 4,       // the login right after a search, or before a batch command
};
enum class CommandResult : int32_t { Pending = 0, Success = 1, Failure = 2 };
// Outcome of a clock setting or of a restore or reboot.
enum class WaitOutcome : int32_t { Pending = 0, Done = 1, Failed = 2, NotLoggedIn = 3 };
enum class ReplyFlagState : int32_t { Waiting = 0, Accepted = 1, Refused = -1 };
// A firmware upgrade: which package source the device's upgrade uses, and the camera's verdict
// on the package it received.
enum class UpgradeMode : int32_t { None = 0, File = 1, Directory = 2 };
enum class VerifyState : int32_t { Waiting = 0, Accepted = 1, Refused = 2, TimedOut = 3 };
// Which protocol reaches the device: our SDK's, or ONVIF (SOAP over HTTP to its device service).
enum class Transport : int32_t { Sdk = 0, Onvif = 1 };

// An atomic 32-bit field holding one of the enums above.
template <typename E>
class AtomicState final {
public:
    E load() const { return static_cast<E>(m_value.load()); }
    void store(E value) { m_value.store(static_cast<int32_t>(value)); }
    bool operator==(E value) const { return load() == value; }
    // Stores `desired` only while the field still holds `expected`.
    bool replace(E expected, E desired)
    {
        auto raw = static_cast<int32_t>(expected);
        return m_value.compare_exchange_strong(raw, static_cast<int32_t>(desired));
    }

private:
    std::atomic<int32_t> m_value{0};
};

// The record follows the SDK's block; only that block's layout matters to the SDK (it reads
// and writes the first 4068 bytes), so the tool's own fields are ordinary members.
//
// Ownership: records are shared (DevicePtr). The device table holds one reference per row;
// every list, queue, request and message that refers to a record across threads holds its own,
// so a record lives as long as anything may still touch it, whatever the table does.
struct DeviceRecord final : SearchRecord {
    char currentVersion[256] = {};           // "FileSystemVersion" reported by the camera
    char newVersion[256] = {};               // version read back after an upgrade
    char fsIdentify[32] = {};                // "FileSystemIdentify" from the version reply
    std::atomic<int32_t> row{0};             // list row showing the device now
    std::atomic<int32_t> originalRow{0};     // row given at insertion, never changed afterwards
    std::atomic<int32_t> sessionHandle{0};   // above 0 while a session exists
    AtomicState<LoginState> loginState;
    AtomicState<CommandResult> result;       // outcome of the current command
    std::atomic<int32_t> uploadKind{0};      // 2 while a file upload of a batch is outstanding
    std::atomic<int32_t> uploadOk{0};        // 1 when the camera reported the upload as done
    AtomicState<DeviceStage> stage;
    char16_t statusText[StatusTextChars] = {}; // status column text; the last character stays 0
    AtomicState<WaitOutcome> timeSyncResult;
    AtomicState<WaitOutcome> restoreState;
    std::atomic<int32_t> done{0};            // 1 when the device's part of a run has finished
    AtomicState<ReplyFlagState> replyFlags[ReplyFlagCount];
    std::atomic<int32_t> ipConflict{0};
    AtomicState<UpgradeMode> upgradeMode;
    AtomicState<VerifyState> upgradeSubstate;
    std::atomic<uint32_t> upgradeTick{0};          // tick when the package upload completed
    std::atomic<bool> upgradeErrorReported{false}; // the package check already wrote its row text
    AtomicState<Transport> transport;              // set once, before the record is shared
    char onvifXAddr[256] = {};                     // ONVIF: the device service's URL
    char onvifEndpoint[128] = {};                  // ONVIF: its endpoint reference (urn:uuid:...)

    // Not part of the per-device state: guards the texts above and in the SearchRecord.
    mutable std::mutex textLock;

    DeviceRecord() : SearchRecord{} {}
    DeviceRecord(const DeviceRecord&) = delete;
    DeviceRecord& operator=(const DeviceRecord&) = delete;
};

using DevicePtr = std::shared_ptr<DeviceRecord>;

// The SDK reads the block through a pointer to the record: it must sit at the record's start.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
static_assert(offsetof(DeviceRecord, serialNumber) == 0);
static_assert(offsetof(DeviceRecord, cloudId) == 4036);
static_assert(offsetof(DeviceRecord, currentVersion) >= sizeof(SearchRecord));
#pragma GCC diagnostic pop
static_assert(sizeof(std::atomic<int32_t>) == 4 && std::atomic<int32_t>::is_always_lock_free);

// A session to use: a handle or a login state above 0. A handle left behind by a refused or
// failed login is none, whatever its value.
inline bool HasSession(const DeviceRecord& device)
{
    const LoginState login = device.loginState.load();
    return login != LoginState::Failed && (device.sessionHandle.load() > 0 || login == LoginState::LoggedIn);
}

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

/*
 * Runs the address commands on the ticked rows of the device table: giving cameras new addresses
 * over the SDK or ONVIF, switching their all-network option, and moving cameras onto the upgrade
 * adapter's subnet before a firmware upgrade and back after it. A walk steps through the rows on
 * the UI thread with a single-shot timer; each change runs on one worker thread whose result is
 * queued back, and the walk waits for it before the next row. After the walk a device search runs,
 * and a repeating pass compares the answers with what was sent (the modify-IP map and m_sent),
 * asking the user when time runs out. m_active lets one command run at a time, the outcome ledger
 * reports each device's steps to the window, and stop() ends timers, thread and search.
 */
#include "batch/AddressAssignment.h"

#include "access/DeviceAccess.h"
#include "access/ReadBackText.h"
#include "access/RowUpdatePoster.h"
#include "batch/AdapterSubnet.h"
#include "batch/BatchEvents.h"
#include "batch/BatchSummary.h"
#include "batch/OnvifAccount.h"
#include "batch/RestartVerifier.h"
#include "settings/NextFreeAddress.h"
#include "discovery/DiscoveryCore.h"
#include "discovery/SeenAddresses.h"
#include "platform/Clock.h"
#include "platform/CodePage.h"
#include "platform/NetworkEnvironment.h"
#include "resources/StringIds.h"
#include "resources/StringTables.h"
#include "sdk/netsdk/NetSdk.h"
#include "settings/SettingsFile.h"

#include <QCoreApplication>

#include <algorithm>
#include <cstring>
#include <unordered_set>

namespace vx::batch {
namespace {

using vx::res::LoadText;

// Mask and gateway of the settings are written to a camera with at most this many characters.
constexpr size_t MaxNetworkTextChars = 127;
// A record's all-network marker must equal this for the switch to be tried; any other value counts
// as not supported.
constexpr uint8_t AllNetSupported = 0xFF;
// How long the verification's ONVIF probe listens each round (nominal ms).
constexpr uint32_t OnvifReadBackListenMs = 1000;

// Keeps at most `chars` leading chars; shorter text comes back whole, as substr clamps the length.
std::string Limited(std::string_view text, size_t chars) { return std::string(text.substr(0, chars)); }

std::string HostPart(const std::string& address)
{
    const size_t dot = address.rfind('.');
    return dot == std::string::npos ? address : address.substr(dot + 1);
}

} // namespace

AddressAssignment::AddressAssignment(vx::access::DeviceAccess& access, vx::discovery::DiscoveryCore& discovery,
                                     vx::settings::SettingsFile& settingsFile, QObject* parent)
    : QObject(parent), m_access(access), m_discovery(discovery), m_settingsFile(settingsFile)
{
    // One step pending at a time: after() replaces m_next and restarts this timer.
    m_stepTimer.setSingleShot(true);
    connect(&m_stepTimer, &QTimer::timeout, this, [this] {
        // Taken out before running, so a step that calls after() sets the next step without it
        // being cleared afterwards.
        std::function<void()> next = std::move(m_next);
        m_next = nullptr;
        if (next && !m_stopped)
            next();
    });
    // Repeating: the current pass runs on every interval until the timer is stopped or stop()
    // clears m_pass.
    connect(&m_passTimer, &QTimer::timeout, this, [this] {
        if (m_pass && !m_stopped)
            (this->*m_pass)();
    });
    // The saved copies refer to rows; when the table lets its records go they mean nothing.
    m_access.addForgetRecordsHook([this] { m_saved.clear(); });
}

// Stopping joins the worker thread and saves changed settings before the members go.
AddressAssignment::~AddressAssignment() { stop(); }

// ---- timers ------------------------------------------------------------------------------

void AddressAssignment::after(int nominalMs, std::function<void()> next)
{
    // A second call before the timer fires drops the first step; zero or less runs on the next
    // event-loop turn, anything else is scaled by ScaledIntervalMs.
    m_next = std::move(next);
    m_stepTimer.start(nominalMs <= 0 ? 0 : vx::platform::ScaledIntervalMs(nominalMs));
}

void AddressAssignment::walk(size_t count, int gapMs, std::function<bool(size_t)> step, std::function<void()> then)
{
    // A new walk id makes sendReturned ignore any result still queued from an earlier walk.
    ++m_walkId;
    m_sending = false;
    m_walk = Walk{count, gapMs, std::move(step), std::move(then)};
    walkFrom(0);
}

void AddressAssignment::walkFrom(size_t index)
{
    // The walk ends past the last index or when a step returns false (no free address); settings
    // the steps changed are saved before `then` runs.
    if (index >= m_walk.count || !m_walk.step(index)) {
        // Moved out before m_walk is reset, since `then` may itself start a new walk.
        std::function<void()> then = std::move(m_walk.then);
        m_walk = Walk{};
        saveChangedSettings();
        if (then)
            then();
        return;
    }
    // The step started a change: the walk pauses here and sendReturned resumes it at m_walkIndex +
    // 1 after the gap.
    if (m_sending) {
        m_walkIndex = index; // the change's result goes on with the walk
        return;
    }
    // No change under way: the next row follows after the gap, ModifyGapMs for address changes and
    // 0 for the other walks.
    after(m_walk.gapMs, [this, index] { walkFrom(index + 1); });
}

void AddressAssignment::sendThen(const DevicePtr& device, bool logOut, std::function<void(int)> then)
{
    // The SDK reads the block while other threads may write the record's texts: it gets a
    // copy taken under the text lock.
    auto copy = std::make_shared<SearchRecord>();
    {
        std::lock_guard guard(device->textLock);
        // Copies only the SearchRecord part of the record, the block the SDK call takes.
        std::memcpy(copy.get(), static_cast<const SearchRecord*>(device.get()), sizeof *copy);
    }
    dispatch(
        [this, device, copy, logOut](std::stop_token) {
            // On the worker thread: an SDK device with an open session is logged out before its
            // network block is written.
            if (logOut)
                m_access.Logout(device);
            // Every caller treats a nonzero result as a refused change.
            return IP_NET_DVR_ModifyIPCEx(device->originalRow.load(), copy.get(), static_cast<int>(sizeof *copy), 0);
        },
        std::move(then));
}

void AddressAssignment::sendOnvifThen(const DevicePtr& device, const OnvifNetworkTarget& target,
                                      std::function<void(const OnvifAddressChange&)> then)
{
    // Written on the address thread before its result is queued to the UI thread, read there.
    auto change = std::make_shared<OnvifAddressChange>();
    // Address and account are copied here on the UI thread, so the worker never reads the record.
    dispatch(
        [change, xaddr = RecordText(*device, device->onvifXAddr), account = OnvifAccountOf(*device),
         target](std::stop_token stop) {
            *change = ChangeOnvifAddress(xaddr, account, target, stop);
            // The int is only 0 or 1; the callback reads the full outcome from `change`.
            return change->result == OnvifAddressChange::Result::Applied ? 0 : 1;
        },
        [change, then = std::move(then)](int) { then(*change); });
}

void AddressAssignment::dispatch(std::function<int(std::stop_token)> work, std::function<void(int)> then)
{
    // The previous change has handed its result back already: this join ends at once.
    if (m_addressThread.joinable())
        m_addressThread.join();
    // Marks the walk as waiting; walkFrom sees it right after the step returns.
    m_sending = true;
    // Captured so a result that comes back after a newer walk began, or after stop(), is dropped.
    const uint64_t walkId = m_walkId;
    m_addressThread = std::jthread([this, walkId, work = std::move(work), then = std::move(then)](std::stop_token stop) {
        const int result = work(stop);
        // Queued to this object's thread, so `then` and the rest of the walk run on the UI thread.
        QMetaObject::invokeMethod(
            this, [this, walkId, result, then] { sendReturned(walkId, result, then); }, Qt::QueuedConnection);
    });
}

void AddressAssignment::sendReturned(uint64_t walkId, int result, const std::function<void(int)>& then)
{
    // Ignored when stopped, when another walk has begun, or when no change is awaited.
    if (m_stopped || walkId != m_walkId || !m_sending)
        return;
    m_sending = false;
    then(result);
    // Resumes the paused walk with the row after the one that sent.
    const size_t index = m_walkIndex;
    after(m_walk.gapMs, [this, index] { walkFrom(index + 1); });
}

void AddressAssignment::startPasses(int nominalMs, void (AddressAssignment::*pass)())
{
    // Replaces the pass and restarts the repeating timer at the scaled interval.
    m_pass = pass;
    m_passTimer.start(vx::platform::ScaledIntervalMs(nominalMs));
}

void AddressAssignment::startSearch()
{
    // m_searching tracks whether this object started the SDK search; a running one is stopped
    // before the restart.
    if (m_searching)
        IP_NET_DVR_StopSearchIPC();
    IP_NET_DVR_StartSearchIPC();
    m_searching = true;
}

void AddressAssignment::stopSearch()
{
    // The ONVIF read-back is stopped even when no SDK search runs.
    m_onvifReadBack.stop();
    if (!m_searching)
        return;
    IP_NET_DVR_StopSearchIPC();
    m_searching = false;
}

void AddressAssignment::saveChangedSettings()
{
    if (!m_settingsChanged)
        return;
    // Cleared before saving, so each batch of changes is saved once.
    m_settingsChanged = false;
    m_settingsFile.SaveSettings();
}

void AddressAssignment::finishCommand()
{
    m_active = false;
    // Moved out, so the command's end is posted once, with the step undecided devices are reported
    // at; a second call posts nothing.
    if (const std::unique_ptr<vx::access::OutcomeLedger> outcomes = std::move(m_outcomes))
        vx::access::PostCommandEnded(m_access.port(), *outcomes, m_undecidedStep);
    m_access.FinishCommand();
}

void AddressAssignment::step(const DevicePtr& device, std::string_view name, vx::access::StepState state)
{
    // Steps are posted only while a ledger exists; the upgrade re-addressing begins none.
    if (m_outcomes)
        vx::access::PostCommandStep(m_access.port(), m_outcomes->kind(), device, name, state);
}

void AddressAssignment::beginOutcomes(vx::access::CommandKind kind, std::string_view undecidedStep)
{
    std::vector<DevicePtr> devices;
    // The ledger lists the ticked devices at the command's start, in row order.
    for (const int row : tickedRows())
        devices.push_back(m_discovery.table().RowDevice(row));
    m_outcomes = std::make_unique<vx::access::OutcomeLedger>(kind, devices);
    m_undecidedStep = undecidedStep;
}

void AddressAssignment::stop()
{
    // Set first: queued steps, passes and results check it and do nothing.
    m_stopped = true;
    ++m_walkId;
    m_sending = false;
    // Joined here, before the SDK ends: a change under way ends within its bounded wait (an
    // ONVIF change at its next call or wait).
    if (m_addressThread.joinable()) {
        m_addressThread.request_stop();
        m_addressThread.join();
    }
    m_stepTimer.stop();
    m_passTimer.stop();
    m_next = nullptr;
    m_walk = Walk{};
    m_pass = nullptr;
    stopSearch();
    // Settings changed by an interrupted walk are still saved.
    saveChangedSettings();
    m_active = false;
    // The ledger is dropped without posting an end.
    m_outcomes.reset();
    m_allNetworkChecks.clear();
}

// ---- rows and records --------------------------------------------------------------------

std::vector<int> AddressAssignment::tickedRows() const
{
    // Ticked rows that still hold a record, in row order.
    const vx::discovery::DeviceTable& table = m_discovery.table();
    std::vector<int> rows;
    for (int row = 0; row < table.RowCount(); ++row)
        if (table.IsTicked(row) && table.RowDevice(row))
            rows.push_back(row);
    return rows;
}

// Every row's current address and the machine's own adapter addresses count as taken before any
// new address is chosen.
void AddressAssignment::markKnownAddressesTaken()
{
    vx::discovery::SeenAddresses& taken = m_discovery.seenAddresses();
    // A row's record may hold an address no search has seen yet (a configuration run moved it).
    const vx::discovery::DeviceTable& table = m_discovery.table();
    for (int row = 0; row < table.RowCount(); ++row)
        if (const DevicePtr device = table.RowDevice(row))
            taken.add(RecordText(*device, device->ipAddress));
    taken.addOwnAddresses(m_discovery.adapters());
}

bool AddressAssignment::addressTaken(std::string_view address) const
{
    return m_discovery.seenAddresses().contains(address);
}

void AddressAssignment::showStatus(int row, const QString& text)
{
    vx::discovery::DeviceTable& table = m_discovery.table();
    // Both the record's status text and the table cell get the text.
    if (const DevicePtr device = table.RowDevice(row))
        SetStatusText(*device, text.toStdU16String());
    table.SetCell(row, vx::access::StatusColumn, text);
}

void AddressAssignment::addMapEntry(const DevicePtr& device, const std::string& oldAddress,
                                    const std::string& newAddress, int row)
{
    // The SDK map entry pairs the serial with the old and new address and the row; m_sent, keyed
    // by the same serial, keeps what was sent until its answer comes.
    SentNetwork sent = SentNetworkOf(*device);
    _MODIFYIP entry{};
    vx::platform::CopyToField(entry.serialNumber, sent.serial);
    vx::platform::CopyToField(entry.oldAddress, oldAddress);
    vx::platform::CopyToField(entry.newAddress, newAddress);
    entry.row = row;
    m_discovery.modifyIpMap().set(entry);
    const std::string serial = sent.serial;
    m_sent[serial] = SentChange{device, std::move(sent), false};
}

void AddressAssignment::removeMapEntry(const DeviceRecord& device)
{
    // ONVIF changes have no map entry; only their m_sent entry, under ChangeKey, is removed.
    if (device.transport.load() != Transport::Onvif)
        m_discovery.modifyIpMap().remove(RecordText(device, device.serialNumber));
    m_sent.erase(ChangeKey(device));
}

std::string AddressAssignment::ChangeKey(const DeviceRecord& device)
{
    if (device.transport.load() != Transport::Onvif)
        return RecordText(device, device.serialNumber);
    const std::string endpoint = RecordText(device, device.onvifEndpoint);
    // ONVIF changes are keyed by endpoint reference, or by device-service address when the
    // endpoint is empty, after the "onvif " prefix.
    return "onvif " + (endpoint.empty() ? RecordText(device, device.onvifXAddr) : endpoint);
}

void AddressAssignment::clearMapEntries()
{
    m_discovery.modifyIpMap().clear();
    m_sent.clear();
}

int AddressAssignment::OnAdapterSubnet(const DeviceRecord& device) const
{
    // Judged against the current search address, so the adapter that holds it decides.
    return vx::batch::OnAdapterSubnet(m_discovery.adapters(), m_discovery.search().state().searchAddress,
                                      RecordText(device, device.ipAddress));
}

// ---- the address change ------------------------------------------------------------------

void AddressAssignment::ChangeAddresses()
{
    // One address command at a time: a click while one runs is ignored.
    if (m_active)
        return;
    m_stopped = false;
    m_access.BeginCommand();
    vx::discovery::DeviceTable& table = m_discovery.table();
    // Nothing ticked: the question may tick every row, but the command ends here and must be
    // started again.
    if (tickedRows().empty()) {
        if (m_access.port().prompts().ask(vx::platform::Question::SelectAllDevices))
            for (int row = 0; row < table.RowCount(); ++row)
                table.SetTicked(row, true);
        m_access.FinishCommand();
        return;
    }
    m_active = true;
    // The read-back choice is fixed for the whole command.
    m_readBack = m_access.readBackOn();
    m_onvifRebooted = false;
    beginOutcomes(vx::access::CommandKind::AddressChange, steps::VerifyAddress);
    // Entries of an earlier command would otherwise count as hits of this one.
    clearMapEntries();
    markKnownAddressesTaken();
    // After the walk and a pause, the search and the ONVIF read-back start and the passes verify
    // the changes against the clock set here.
    ModifyAddresses([this] {
        after(SearchDelayMs, [this] {
            startSearch();
            startOnvifReadBack();
            m_searchStart = vx::platform::GetTickCount();
            startPasses(PassMs, &AddressAssignment::VerifyAddressChanges);
        });
    });
}

void AddressAssignment::ModifyAddresses(std::function<void()> then)
{
    m_walkSerials.clear();
    // The local address is marked taken, so no camera is given it.
    m_localHost = vx::platform::CurrentNetworkSource()->localHostAddress();
    m_discovery.seenAddresses().add(m_localHost);
    // Without a local address no camera is changed and the verification starts at once.
    if (m_localHost.empty()) {
        then();
        return;
    }
    m_rows = tickedRows();
    for (const int row : m_rows)
        if (const DevicePtr device = m_discovery.table().RowDevice(row); device && device->transport != Transport::Onvif)
            m_walkSerials.insert(RecordText(*device, device->serialNumber));
    walk(m_rows.size(), ModifyGapMs, [this](size_t i) { return modifyDevice(m_rows[i]); }, std::move(then));
}

bool AddressAssignment::modifyDevice(int row)
{
    const DevicePtr device = m_discovery.table().RowDevice(row);
    if (!device)
        return true;
    // By reference: NextFreeAddress moves the start address on, and the settings keep that.
    vx::settings::AddressAssignSettings& assign = m_settingsFile.settings().assign;
    std::string address;
    // No free address: this row and every later one fail with NoFreeAddress and the walk stops.
    if (vx::settings::NextFreeAddress(assign, address, m_localHost,
                                      [this](std::string_view a) { return addressTaken(a); }) !=
        vx::settings::NextAddressFound) {
        // The remaining devices keep their addresses.
        const auto at = std::find(m_rows.begin(), m_rows.end(), row);
        for (auto it = at; it != m_rows.end() && m_outcomes; ++it)
            if (const DevicePtr rest = m_discovery.table().RowDevice(*it))
                m_outcomes->fail(rest, steps::NoFreeAddress);
        return false;
    }
    // Only a mode other than 2 marks the settings for saving at the walk's end.
    m_settingsChanged = m_settingsChanged || assign.mode != 2;
    // Taken at once: the next camera of the walk must not get it, whatever this one answers.
    m_discovery.seenAddresses().add(address);
    const bool onvif = device->transport.load() == Transport::Onvif;
    // Only SDK devices with an open session are logged out before the change.
    const bool logOut = !onvif && device->sessionHandle.load() > 0;

    const std::string oldAddress = RecordText(*device, device->ipAddress);
    const std::string oldMask = RecordText(*device, device->subnetMask);
    const std::string oldGateway = RecordText(*device, device->gateway);
    // The planned values go into the record before the send, because sendThen sends a copy of the
    // record.
    const PlannedAddress planned = planFor(device, address);
    SetRecordText(*device, device->ipAddress, address);
    SetRecordText(*device, device->subnetMask, planned.mask);
    SetRecordText(*device, device->gateway, planned.gateway);
    // ONVIF changes get an m_sent entry marked as ONVIF but no modify-IP map entry.
    if (onvif)
        m_sent[ChangeKey(*device)] = SentChange{device, SentNetworkOf(*device), false, true, false};
    else
        addMapEntry(device, oldAddress, address, row);

    step(device, steps::Modify, vx::access::StepState::Started);
    // `failedStep` empty: the change went through.
    const auto returned = [this, device, row, address, oldAddress, oldMask, oldGateway](
                              std::string_view failedStep, std::optional<int> answer) {
        step(device, steps::Modify, vx::access::StepState::Done);
        if (!failedStep.empty()) {
            if (m_outcomes)
                m_outcomes->fail(device, failedStep, answer);
            // The camera is where it was: the record and row say so (its address stays taken).
            removeMapEntry(*device);
            SetRecordText(*device, device->ipAddress, oldAddress);
            SetRecordText(*device, device->subnetMask, oldMask);
            SetRecordText(*device, device->gateway, oldGateway);
            showStatus(row, LoadText(ids::AddressChangeFailed));
        } else {
            showStatus(row, QStringLiteral("%1:%2").arg(LoadText(ids::NewAddress), QString::fromStdString(address)));
        }
    };
    if (onvif) {
        sendOnvifThen(device, {address, planned.mask, planned.gateway}, [this, returned](const OnvifAddressChange& change) {
            using Result = OnvifAddressChange::Result;
            // A device that restarted for its change lengthens the verification's time limit.
            m_onvifRebooted = m_onvifRebooted || change.rebooted;
            // Applied is success; no answer fails the NoAnswer step; any other result fails the
            // Modify step.
            returned(change.result == Result::Applied    ? std::string_view()
                     : change.result == Result::NoAnswer ? vx::access::steps::NoAnswer
                                                         : steps::Modify,
                     std::nullopt);
        });
    } else {
        sendThen(device, logOut, [returned](int result) {
            // A refusal reports the SDK's result as the answer; success passes none.
            returned(result != 0 ? steps::Modify : std::string_view(), result != 0 ? std::optional(result) : std::nullopt);
        });
    }
    // True keeps the walk going; it pauses until the change's result comes back.
    return true;
}

PlannedAddress AddressAssignment::planFor(const DevicePtr& device, const std::string& address) const
{
    const vx::settings::AddressAssignSettings& assign = m_settingsFile.settings().assign;
    PlannedAddress planned{device, address, RecordText(*device, device->subnetMask), {}};
    if (assign.mode == 1 || assign.mode == 2) {
        planned.mask = Limited(vx::platform::FieldText(assign.subnetMask), MaxNetworkTextChars);
        planned.gateway = Limited(vx::platform::FieldText(assign.gateway), MaxNetworkTextChars);
    } else {
        planned.gateway = vx::settings::AddressPrefix(m_localHost) + "1";
    }
    return planned;
}

// Plans the numbering for the ticked rows without sending anything; it refreshes m_localHost and
// the taken addresses.
std::vector<PlannedAddress> AddressAssignment::PlanAddresses()
{
    markKnownAddressesTaken();
    m_localHost = vx::platform::CurrentNetworkSource()->localHostAddress();
    // A copy: the walk moves the start address on, the plan must not.
    vx::settings::AddressAssignSettings assign = m_settingsFile.settings().assign;
    // Addresses planned here count as taken, so two rows never get the same one; the local address
    // is among them.
    std::unordered_set<std::string> handedOut{m_localHost};
    const auto taken = [&](std::string_view a) { return addressTaken(a) || handedOut.count(std::string(a)) > 0; };
    std::vector<PlannedAddress> plan;
    bool exhausted = m_localHost.empty();
    for (const int row : tickedRows()) {
        const DevicePtr device = m_discovery.table().RowDevice(row);
        std::string address;
        // Once the numbering runs out, this and every later row get an entry with an empty
        // address; an empty local address gives every row one.
        exhausted = exhausted || vx::settings::NextFreeAddress(assign, address, m_localHost, taken) !=
                                     vx::settings::NextAddressFound;
        if (exhausted) {
            plan.push_back(PlannedAddress{device, {}, {}, {}});
            continue;
        }
        handedOut.insert(address);
        plan.push_back(planFor(device, address));
    }
    return plan;
}

// Reads the SDK's search answers by index; each readable answer marks its address seen, and only
// camera answers go further.
AddressAssignment::PassOutcome AddressAssignment::checkSearchResults(int count)
{
    PassOutcome outcome;
    vx::discovery::SeenAddresses& seen = m_discovery.seenAddresses();
    std::unordered_set<std::string> counted; // a camera answering twice is one hit
    std::unordered_set<std::string> walked;
    for (int index = 0; index < count; ++index) {
        SearchRecord found{};
        if (IP_NET_DVR_GetIPCInfoEx(index, &found, static_cast<int>(sizeof found)) != 0)
            continue;
        seen.addAnswer(found);
        // Recorders and decoders are never the cameras changed here.
        if (!vx::discovery::IsCameraType(found))
            continue;
        const std::string serial(vx::platform::FieldText(found.serialNumber));
        // Counts each walked SDK camera once per pass, whether or not its change went through.
        if (m_walkSerials.count(serial) && walked.insert(serial).second)
            ++outcome.walkedAnswers;
        const auto change = m_sent.find(serial);
        // A hit needs an SDK m_sent entry for the serial and an answer that AnswerIsFrom ties to
        // the serial and the sent MAC, once per serial per pass.
        if (change == m_sent.end() || change->second.onvif || !AnswerIsFrom(found, serial, change->second.sent.mac) ||
            !counted.insert(serial).second)
            continue;
        ++outcome.hits;
        // A hit whose row is gone counts toward the end but is not judged.
        if (m_discovery.table().RowOf(change->second.device.get()) < 0)
            continue; // its row is gone
        if (judgeAnswer(change->second, found))
            ++outcome.successes;
        else
            ++outcome.failures;
    }
    return outcome;
}

// Marks the change answered, writes the camera's reported address, mask and gateway into the
// record and the row, and records the verdict in the ledger.
bool AddressAssignment::judgeAnswer(SentChange& change, const SearchRecord& answer)
{
    const DevicePtr& device = change.device;
    vx::discovery::DeviceTable& table = m_discovery.table();
    const int row = table.RowOf(device.get());
    change.answered = true;
    step(device, steps::VerifyAddress, vx::access::StepState::Done);

    // Name of the first network attribute that differs between what was sent and the answer, empty
    // when all agree.
    std::string_view differing = FirstNetworkDifference(change.sent, answer);
    if (!m_readBack && differing != attributes::Address)
        differing = {}; // without the read-back only the address is compared, as it always was
    // The record and the row's address say where the camera is, whatever it was sent.
    const std::string foundAddress(vx::platform::FieldText(answer.ipAddress));
    SetRecordText(*device, device->ipAddress, foundAddress);
    SetRecordText(*device, device->subnetMask, vx::platform::FieldText(answer.subnetMask));
    SetRecordText(*device, device->gateway, vx::platform::FieldText(answer.gateway));
    const QString shown = QString::fromStdString(foundAddress);
    table.SetCell(row, vx::access::AddressColumn, shown, QStringLiteral("http://") + shown);

    if (differing.empty()) {
        if (m_outcomes)
            m_readBack ? m_outcomes->verified(device) : m_outcomes->succeed(device);
        showStatus(row, LoadText(ids::AddressChangeSucceeded));
        return true;
    }
    if (!m_readBack) {
        if (m_outcomes)
            m_outcomes->fail(device, steps::VerifyAddress);
        showStatus(row, LoadText(ids::AddressChangeFailed));
        return false;
    }
    // With the read-back a difference is reported with the differing attribute's name.
    if (m_outcomes)
        m_outcomes->differs(device, steps::VerifyAddress, differing);
    showStatus(row, vx::access::ReadBackFailureText(differing));
    return false;
}

void AddressAssignment::markUnanswered()
{
    if (!m_readBack || !m_outcomes)
        return; // without the read-back the ledger's undecided step says it, as it always did
    const vx::discovery::DeviceTable& table = m_discovery.table();
    // Changes with no answer whose row is still present are reported as differing, with no
    // attribute named.
    for (auto& [serial, change] : m_sent) {
        const int row = table.RowOf(change.device.get());
        if (change.answered || row < 0)
            continue;
        // Where it is nobody knows: its old and its new address both stay taken.
        step(change.device, steps::VerifyAddress, vx::access::StepState::Done);
        m_outcomes->differs(change.device, steps::VerifyAddress, {});
        showStatus(row, vx::access::ReadBackFailureText({}));
    }
}

void AddressAssignment::startOnvifReadBack()
{
    // Each changed device is read with its own account, known by its endpoint reference.
    std::unordered_map<std::string, vx::onvif::Credentials> accounts;
    // Only ONVIF changes still unanswered are listened for.
    for (const auto& [key, change] : m_sent)
        if (change.onvif && !change.answered)
            accounts.emplace(RecordText(*change.device, change.device->onvifEndpoint), OnvifAccountOf(*change.device));
    // No ONVIF change awaits an answer: no read-back starts.
    if (accounts.empty())
        return;
    // A probe whose endpoint is not among the changes is read with the default account.
    m_onvifReadBack.start(0, OnvifReadBackListenMs, [accounts = std::move(accounts)](const vx::onvif::ProbeMatch& match) {
        const auto found = accounts.find(match.endpointAddress);
        return found != accounts.end() ? found->second : vx::discovery::DefaultOnvifAccount();
    });
}

void AddressAssignment::checkOnvifResults(PassOutcome& outcome, bool searchAgain)
{
    const vx::discovery::DeviceTable& table = m_discovery.table();
    // Each result taken from the read-back marks its address seen.
    for (const vx::discovery::OnvifFound& found : m_onvifReadBack.take()) {
        m_discovery.seenAddresses().addAnswer(found.record);
        if (!found.identified)
            continue; // found, but what it runs with is unknown: it may answer a later round
        for (auto& [key, change] : m_sent) {
            const DeviceRecord& record = *change.device;
            // A result belongs to an unanswered ONVIF change whose row exists, matched by endpoint
            // reference or, failing that, by the MAC that was sent.
            if (!change.onvif || change.answered || table.RowOf(change.device.get()) < 0 ||
                (found.endpoint != RecordText(record, record.onvifEndpoint) &&
                 !SameMac(vx::platform::FieldText(found.record.macAddress), change.sent.mac)))
                continue;
            // Where the device service is now (its address changed with the device's).
            SetRecordText(*change.device, change.device->onvifXAddr, found.xaddr);
            change.agreed = judgeAnswer(change, found.record);
            // One result settles at most one change.
            break;
        }
    }
    bool missing = false;
    // Answered ONVIF changes are counted in every pass's outcome from their stored verdicts, since
    // each result is taken only once.
    for (const auto& [key, change] : m_sent) {
        if (!change.onvif || table.RowOf(change.device.get()) < 0)
            continue;
        missing = missing || !change.answered;
        if (change.answered)
            ++(change.agreed ? outcome.successes : outcome.failures);
    }
    // With changes still unanswered and the read-back finished, it is started again for them;
    // giveUpChange passes false to skip this.
    if (searchAgain && missing && !m_onvifReadBack.running())
        startOnvifReadBack();
}

bool AddressAssignment::onvifChangesAnswered() const
{
    const vx::discovery::DeviceTable& table = m_discovery.table();
    // True also when there are no ONVIF changes, or when their rows are gone.
    return std::all_of(m_sent.begin(), m_sent.end(), [&](const auto& entry) {
        return !entry.second.onvif || entry.second.answered || table.RowOf(entry.second.device.get()) < 0;
    });
}

uint32_t AddressAssignment::timeoutMs() const
{
    // Any ONVIF restart switches to the restart limit for the rest of the command.
    return m_onvifRebooted ? RestartVerifyLimitMs : static_cast<uint32_t>(TimeoutMs);
}

bool AddressAssignment::handleTimeout(void (AddressAssignment::*pass)(), void (AddressAssignment::*giveUp)())
{
    // False while within the limit from m_searchStart; past it the passes stop and the user
    // decides: waiting on restarts the clock with longer passes, giving up runs `giveUp`. True
    // means the caller's pass must end.
    if (vx::platform::GetTickCount() - m_searchStart <= timeoutMs())
        return false;
    m_passTimer.stop();
    const bool keepWaiting =
        m_access.port().prompts().ask(vx::platform::Question::AddressChangeTimeout);
    if (m_stopped) // the window closed while the question was open
        return true;
    if (keepWaiting) {
        m_searchStart = vx::platform::GetTickCount();
        startPasses(ExtendedPassMs, pass);
    } else {
        (this->*giveUp)();
    }
    return true;
}

void AddressAssignment::VerifyAddressChanges()
{
    if (handleTimeout(&AddressAssignment::VerifyAddressChanges, &AddressAssignment::giveUpChange))
        return;
    // The cameras of the walk decide the end, not the number of rows: a camera that left the
    // network after an earlier command (a station's finished unit unplugged) must not hold the
    // verification back until its time-out question fails the cameras that were changed.
    PassOutcome outcome = checkSearchResults(IP_NET_DVR_GetSearchIPCCount());
    checkOnvifResults(outcome);
    // All three must hold, e.g. three SDK cameras walked and two changed: three distinct walked
    // answers, two hits (one per map entry), and every ONVIF change answered.
    if (outcome.walkedAnswers < m_walkSerials.size() || outcome.hits < m_discovery.modifyIpMap().size() ||
        !onvifChangesAnswered())
        return;
    m_passTimer.stop();
    stopSearch();
    // Any failure ends the command here with a summary; the finished path follows only when every
    // judged camera agreed.
    if (outcome.failures > 0) {
        ShowBatchSummary(m_access.port().prompts(), ids::AddressSummary, outcome.successes, outcome.failures);
        finishCommand();
        return;
    }
    // With a window the end goes through its event queue; without one addressChangeFinished runs
    // directly.
    if (QObject* target = m_access.port().eventTarget())
        vx::access::PostWindowEvent(target, new AddressChangeFinishedEvent());
    else
        addressChangeFinished();
}

void AddressAssignment::giveUpChange()
{
    // The cameras the search holds are judged once more, before the rest count as unanswered.
    if (m_readBack) {
        PassOutcome outcome = checkSearchResults(IP_NET_DVR_GetSearchIPCCount());
        checkOnvifResults(outcome, false);
    }
    stopSearch();
    // Unanswered changes are reported as differing, only with the read-back.
    markUnanswered();
    finishCommand();
}

void AddressAssignment::addressChangeFinished()
{
    // The command may have been stopped while the event was queued.
    if (m_stopped)
        return;
    emit repaintRequested();
    // The repaint is asked for first; the command ends after FinishDelayMs.
    after(FinishDelayMs, [this] { finishCommand(); });
}

// ---- all-network switches ----------------------------------------------------------------

void AddressAssignment::SetAllNetwork(bool enabled)
{
    // Ignored while another address command runs.
    if (m_active)
        return;
    m_stopped = false;
    m_rows = tickedRows();
    // Nothing ticked: a message, and the command ends with no ledger begun.
    if (m_rows.empty()) {
        m_access.port().prompts().showMessage(LoadText(ids::SelectDeviceFirst), LoadText(ids::AppTitle));
        m_access.FinishCommand();
        return;
    }
    m_active = true;
    m_readBack = m_access.readBackOn();
    m_allNetworkChecks.clear();
    m_access.BeginCommand();
    // Devices left undecided are reported at the Modify step.
    beginOutcomes(vx::access::CommandKind::AllNetwork, steps::Modify);
    walk(
        m_rows.size(), 0,
        [this, enabled](size_t i) {
            // Every row is tried, even after a failure on an earlier one.
            switchAllNetwork(m_rows[i], enabled);
            return true;
        },
        [this] { readAllNetworkBack(); });
}

void AddressAssignment::readAllNetworkBack()
{
    // No device awaits a read-back (read-back off, or every change failed or was skipped): the
    // command ends after AllNetworkSettleMs.
    if (m_allNetworkChecks.empty()) {
        after(AllNetworkSettleMs, [this] { finishCommand(); });
        return;
    }
    for (const AllNetworkCheck& check : m_allNetworkChecks)
        step(check.device, steps::VerifyAddress, vx::access::StepState::Started);
    startSearch();
    // A first look after the settle time; if some devices have not answered, one last look after
    // AllNetworkReadBackExtraMs.
    after(AllNetworkSettleMs, [this] {
        if (!checkAllNetwork(false))
            after(AllNetworkReadBackExtraMs, [this] { checkAllNetwork(true); });
    });
}

bool AddressAssignment::checkAllNetwork(bool last)
{
    vx::discovery::DeviceTable& table = m_discovery.table();
    const int count = IP_NET_DVR_GetSearchIPCCount();
    for (int index = 0; index < count; ++index) {
        SearchRecord found{};
        if (IP_NET_DVR_GetIPCInfoEx(index, &found, static_cast<int>(sizeof found)) != 0)
            continue;
        m_discovery.seenAddresses().addAnswer(found);
        for (AllNetworkCheck& check : m_allNetworkChecks) {
            const DeviceRecord& record = *check.device;
            // An answer settles every unanswered check that AnswerIsFrom ties to the record's
            // serial and MAC.
            if (check.answered || !AnswerIsFrom(found, RecordText(record, record.serialNumber),
                                                RecordText(record, record.macAddress)))
                continue;
            check.answered = true;
            step(check.device, steps::VerifyAddress, vx::access::StepState::Done);
            const bool enabled = found.allNetEnabled != 0;
            // An agreeing answer verifies the device; a different state is written to the record
            // and the all-network cell and reported as a difference.
            if (enabled == check.enabled) {
                m_outcomes->verified(check.device);
                continue;
            }
            // The record and the all-network cell say what the camera has.
            {
                std::lock_guard guard(check.device->textLock);
                check.device->allNetEnabled = found.allNetEnabled;
            }
            m_outcomes->differs(check.device, steps::VerifyAddress, attributes::AllNetwork);
            const int row = table.RowOf(check.device.get());
            showStatus(row, vx::access::ReadBackFailureText(attributes::AllNetwork));
            table.SetCell(row, vx::access::AllNetworkColumn,
                          LoadText(enabled ? ids::AllNetworkEnabled : ids::AllNetworkDisabled));
        }
    }
    const bool allAnswered = std::all_of(m_allNetworkChecks.begin(), m_allNetworkChecks.end(),
                                         [](const AllNetworkCheck& check) { return check.answered; });
    // Not all answered on the first look: the caller schedules the last one.
    if (!allAnswered && !last)
        return false;
    // On the last look, devices still silent are reported as differing, with no attribute named.
    for (const AllNetworkCheck& check : m_allNetworkChecks) {
        if (check.answered)
            continue;
        step(check.device, steps::VerifyAddress, vx::access::StepState::Done);
        m_outcomes->differs(check.device, steps::VerifyAddress, {});
        showStatus(table.RowOf(check.device.get()), vx::access::ReadBackFailureText({}));
    }
    m_allNetworkChecks.clear();
    stopSearch();
    finishCommand();
    return true;
}

void AddressAssignment::switchAllNetwork(int row, bool enabled)
{
    vx::discovery::DeviceTable& table = m_discovery.table();
    const DevicePtr device = table.RowDevice(row);
    if (!device)
        return;
    uint8_t previous = 0;
    {
        std::lock_guard guard(device->textLock);
        // Unsupported, or already in the requested state: the row stays as it is.
        if (device->allNetMarker != AllNetSupported) {
            m_outcomes->skip(device, vx::access::OutcomeReason::NotSupported);
            return;
        }
        if ((device->allNetEnabled != 0) == enabled) {
            m_outcomes->succeed(device, vx::access::OutcomeReason::Already);
            return;
        }
        // The record is switched before the send, so the copy sendThen sends carries the new
        // state; `previous` puts it back on refusal.
        previous = device->allNetEnabled;
        device->allNetEnabled = enabled ? 1 : 0;
    }
    step(device, steps::Modify, vx::access::StepState::Started);
    sendThen(device, false, [this, device, row, enabled, previous](int result) {
        step(device, steps::Modify, vx::access::StepState::Done);
        if (result != 0) {
            {
                std::lock_guard guard(device->textLock);
                device->allNetEnabled = previous;
            }
            if (m_outcomes)
                m_outcomes->fail(device, steps::Modify, result);
            showStatus(row, LoadText(ids::ChangeFailed));
            return;
        }
        // With the read-back the verdict waits for the search to find the camera.
        if (m_readBack)
            m_allNetworkChecks.push_back(AllNetworkCheck{device, enabled, false});
        else if (m_outcomes)
            m_outcomes->succeed(device);
        // The row shows success and the requested state as soon as the change is accepted, before
        // any read-back.
        showStatus(row, LoadText(ids::ChangeSucceeded));
        m_discovery.table().SetCell(row, vx::access::AllNetworkColumn,
                                    LoadText(enabled ? ids::AllNetworkEnabled : ids::AllNetworkDisabled));
    });
}

// ---- re-addressing around a firmware upgrade ---------------------------------------------

void AddressAssignment::ReaddressForUpgrade(const std::string& adapterAddress, std::function<void()> startUpgrade)
{
    // Ignored while another address command runs; no ledger is begun for this command.
    if (m_active)
        return;
    m_stopped = false;
    m_active = true;
    // The saved records are what RestoreAddressesAfterUpgrade later puts back.
    m_saved.clear();
    m_readBack = m_access.readBackOn();
    clearMapEntries();
    markKnownAddressesTaken();
    m_adapterAddress = adapterAddress;
    m_startUpgrade = std::move(startUpgrade);
    m_rows = tickedRows();
    walk(m_rows.size(), 0, [this](size_t i) { return readdressDevice(m_rows[i]); }, [this] {
        // No device was moved: the upgrade starts at once, without a search.
        if (m_saved.empty()) {
            m_active = false;
            if (m_startUpgrade)
                m_startUpgrade();
            return;
        }
        // Moved devices are verified first; upgradePass starts the upgrade once the search holds
        // enough answers.
        m_phase = Phase::BeforeUpgrade;
        const vx::discovery::DeviceTable& table = m_discovery.table();
        for (const SavedRecord& saved : m_saved)
            showStatus(table.RowOf(saved.device.get()), LoadText(ids::ChangingAddress));
        after(UpgradeVerifyDelayMs, [this] { startUpgradeVerification(); });
    });
}

bool AddressAssignment::readdressDevice(int row)
{
    vx::discovery::DeviceTable& table = m_discovery.table();
    const DevicePtr device = table.RowDevice(row);
    // An ONVIF device is not upgraded through our SDK, so it is not moved for it either.
    if (!device || device->transport == Transport::Onvif)
        return true;
    const std::string oldAddress = RecordText(*device, device->ipAddress);
    // A device on the adapter's subnet whose address conflicts with no other row stays where it
    // is.
    if (vx::batch::OnAdapterSubnet(m_discovery.adapters(), m_adapterAddress, oldAddress) == 1 &&
        table.HasIpConflict(device.get()) == 0)
        return true;

    vx::settings::AddressAssignSettings& assign = m_settingsFile.settings().assign;
    // The numbering is forced to mode 1 and marked for saving at the walk's end.
    assign.mode = 1;
    m_settingsChanged = true;
    const std::string prefix = vx::settings::AddressPrefix(m_adapterAddress);
    // The camera gets the host number found with the adapter's prefix: that address must be free.
    const auto onAdapter = [&prefix](std::string_view candidate) { return prefix + HostPart(std::string(candidate)); };
    const auto taken = [&](std::string_view candidate) { return addressTaken(onAdapter(candidate)); };
    std::string address;
    int found = vx::settings::NextFreeAddress(assign, address, m_adapterAddress, taken);
    if (found == vx::settings::NextAddressMissingArgument) {
        // Without a usable start address the numbering begins at host number 123.
        vx::platform::CopyToField(assign.startAddress, prefix + "123");
        found = vx::settings::NextFreeAddress(assign, address, m_adapterAddress, taken);
    }
    if (found != vx::settings::NextAddressFound)
        return true; // no free address on the adapter: the camera stays where it is
    address = onAdapter(address);
    m_discovery.seenAddresses().add(address);
    if (vx::platform::FieldText(assign.subnetMask).empty())
        vx::platform::CopyToField(assign.subnetMask, "255.255.255.0");

    SavedRecord saved{device, {}};
    {
        std::lock_guard guard(device->textLock);
        // The SearchRecord part before any change, for the restore after the upgrade.
        std::memcpy(&saved.before, static_cast<const SearchRecord*>(device.get()), sizeof saved.before);
    }
    m_saved.push_back(saved);

    SetRecordText(*device, device->ipAddress, address);
    SetRecordText(*device, device->subnetMask, std::string(vx::platform::FieldText(assign.subnetMask)));
    SetRecordText(*device, device->gateway, vx::settings::AddressPrefix(address) + "1");
    sendThen(device, false, [this, device, oldAddress, address, row](int result) {
        if (result == 0) {
            // Only an accepted change gets a map entry, whose answer the verification then writes
            // into the record.
            addMapEntry(device, oldAddress, address, row);
            return;
        }
        // Refused: the camera is where it was, so the record says so and nothing is restored later.
        const auto kept = std::find_if(m_saved.begin(), m_saved.end(),
                                       [&](const SavedRecord& s) { return s.device == device; });
        if (kept == m_saved.end())
            return;
        SetRecordText(*device, device->ipAddress, vx::platform::FieldText(kept->before.ipAddress));
        SetRecordText(*device, device->subnetMask, vx::platform::FieldText(kept->before.subnetMask));
        SetRecordText(*device, device->gateway, vx::platform::FieldText(kept->before.gateway));
        m_saved.erase(kept);
    });
    return true;
}

void AddressAssignment::startUpgradeVerification()
{
    m_searchStart = vx::platform::GetTickCount();
    // The verification waits until the search holds at least as many answers as the table has
    // rows.
    m_expectedCount = m_discovery.table().RowCount();
    stopSearch();
    startSearch();
    startPasses(UpgradePassMs, &AddressAssignment::upgradePass);
}

void AddressAssignment::upgradePass()
{
    if (handleTimeout(&AddressAssignment::upgradePass, &AddressAssignment::giveUpUpgradeVerification))
        return;
    const int count = IP_NET_DVR_GetSearchIPCCount();
    // Fewer answers than rows: wait for the next pass or the time-out, e.g. 5 rows need 5 answers
    // from any devices.
    if (count < m_expectedCount)
        return;
    // The answers update the moved devices' records; the counts are not used.
    checkSearchResults(count);
    m_passTimer.stop();
    stopSearch();
    if (m_phase == Phase::BeforeUpgrade) {
        // Before the upgrade, every working device with a session is logged out, the command freed
        // and the upgrade started.
        for (const DevicePtr& device : m_access.working().snapshot())
            if (device && device->sessionHandle.load() > 0)
                m_access.Logout(device);
        m_active = false;
        if (m_startUpgrade)
            m_startUpgrade();
        return;
    }
    // After the restore the command ends after a settle time.
    after(RestoreSettleMs, [this] { endRestore(); });
}

void AddressAssignment::giveUpUpgradeVerification()
{
    stopSearch();
    // Before the upgrade, giving up means the upgrade is never started.
    m_phase = Phase::None;
    finishCommand();
    emit repaintRequested();
}

void AddressAssignment::RestoreAddressesAfterUpgrade(const std::vector<UpgradedDevice>& upgraded)
{
    if (m_active)
        return;
    m_stopped = false;
    m_active = true;
    m_readBack = m_access.readBackOn();
    m_restoring.clear();
    // After a directory upgrade nothing is restored; endRestore then drops the saved records and
    // the cameras stay on the adapter's subnet.
    const bool fromDirectory =
        std::any_of(upgraded.begin(), upgraded.end(), [](const UpgradedDevice& u) { return u.fromDirectory; });
    if (!fromDirectory) {
        // In row order: every re-addressed device whose upgrade succeeded.
        const vx::discovery::DeviceTable& table = m_discovery.table();
        for (int row = 0; row < table.RowCount(); ++row) {
            const DevicePtr device = table.RowDevice(row);
            // Only an upgradeResult of 1 counts as a successful upgrade here.
            const bool succeeded = device && std::any_of(upgraded.begin(), upgraded.end(), [&](const UpgradedDevice& u) {
                                       return u.device == device && u.upgradeResult == 1;
                                   });
            const auto saved = std::find_if(m_saved.begin(), m_saved.end(),
                                            [&](const SavedRecord& s) { return s.device == device; });
            if (succeeded && saved != m_saved.end())
                m_restoring.push_back(*saved);
        }
    }
    // Nothing to restore: the command ends after RestoreSettleMs, with no search.
    if (m_restoring.empty()) {
        after(RestoreSettleMs, [this] { endRestore(); });
        return;
    }
    for (const SavedRecord& saved : m_restoring)
        showStatus(m_discovery.table().RowOf(saved.device.get()), LoadText(ids::ChangingAddress));
    // One change after the other without a pause, as before the upgrade: each waits for its
    // camera's answer already, and 400 ms per camera kept a hundred upgraded cameras' command
    // open 40 s longer than one camera's.
    walk(
        m_restoring.size(), 0,
        [this](size_t i) {
            restoreDevice(m_restoring[i]);
            return true;
        },
        [this] {
            // Restored devices are verified in the AfterUpgrade phase, which ends with endRestore.
            m_phase = Phase::AfterUpgrade;
            after(UpgradeVerifyDelayMs, [this] { startUpgradeVerification(); });
        });
}

void AddressAssignment::restoreDevice(const SavedRecord& saved)
{
    const DevicePtr device = saved.device;
    const std::string current = RecordText(*device, device->ipAddress);
    const std::string restored(vx::platform::FieldText(saved.before.ipAddress));
    // The record takes the old values before the send, as sendThen sends a copy of it.
    SetRecordText(*device, device->ipAddress, restored);
    SetRecordText(*device, device->gateway, vx::platform::FieldText(saved.before.gateway));
    SetRecordText(*device, device->subnetMask, vx::platform::FieldText(saved.before.subnetMask));
    sendThen(device, false, [this, device, current, restored](int result) {
        // An accepted restore gets a map entry from the current to the restored address; a refused
        // one gets nothing.
        if (result == 0)
            addMapEntry(device, current, restored, m_discovery.table().RowOf(device.get()));
    });
}

void AddressAssignment::endRestore()
{
    // Reads the settings from the file again, replacing the values held in memory.
    m_settingsFile.LoadSettings();
    m_saved.clear();
    m_restoring.clear();
    m_phase = Phase::None;
    finishCommand();
    emit repaintRequested();
}

} // namespace vx::batch

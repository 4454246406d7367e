/*
 * Runs the image test on two threads. The search thread, once every SearchCycleMs, searches by the
 * SDK and ONVIF. It re-addresses conflicting or off-subnet cameras, logs the rest in and waits for
 * the logins. It then hands the logged-in records over as the new play list. The play thread
 * checks the stream every 600 ms and switches to the next playable device when the check says so.
 * m_playLock guards the play list and the new-list flag that both threads share, and m_currentLock
 * guards the stream on screen and the history of shown streams. stop joins both threads before it
 * logs out what remains.
 */
#include "video/ImageTestRunner.h"

#include "access/CommandOutcome.h"
#include "access/DeviceAccess.h"
#include "discovery/DeviceSearch.h"
#include "platform/Clock.h"
#include "platform/CodePage.h"
#include "platform/NetGuard.h"
#include "platform/NetworkEnvironment.h"
#include "sdk/netsdk/NetSdk.h"
#include "sdk/player/Player.h"
#include "video/ImageTestAddressing.h"
#include "video/ImageTestDevices.h"
#include "video/OnvifStreamStarts.h"
#include "video/PortNumbers.h"

#include <algorithm>

namespace vx::video {
namespace {

constexpr uint32_t PlayPassMs = 100;
// 600 / 100 = 6, so a stream check runs on every sixth play pass.
constexpr unsigned PassesPerCheck = StreamCheckIntervalMs / PlayPassMs;
// A search this full is not read at all.
constexpr int SearchResultLimit = 254;
// Once the history holds this many entries, its oldest entry is dropped before each new one is
// added.
constexpr size_t ShownHistoryLimit = 256;

void LogOut(DeviceRecord& device)
{
    // The handle is swapped to 0 first, so a record that appears twice, or is logged out again,
    // gets only one logout.
    if (const int handle = device.sessionHandle.exchange(0); handle > 0)
        IP_NET_DVR_Logout(handle);
}

bool Settled(const DeviceRecord& device)
{
    const LoginState state = device.loginState.load();
    // A re-addressed record counts as settled because it will not log in during this cycle.
    return state == ReAddressed ||
           (state == LoginState::LoggedIn && !RecordText(device, device.currentVersion).empty());
}

int IndexOfSerial(const std::vector<DevicePtr>& list, const std::string& serial)
{
    // Only playable entries can match, so a camera that has lost its session or version is not
    // resumed.
    for (size_t k = 0; k < list.size(); ++k)
        if (list[k] && IsPlayable(*list[k]) && RecordText(*list[k], list[k]->serialNumber) == serial)
            return static_cast<int>(k);
    return -1;
}

} // namespace

ImageTestRunner::ImageTestRunner(ImageTestDevices& devices, ImageTestSetup setup,
                                 std::weak_ptr<vx::player::VideoTarget> target,
                                 std::function<void(const std::string&)> showVersion)
    : m_devices(devices)
    , m_setup(std::move(setup))
    , m_showVersion(std::move(showVersion))
    , m_searchThread("image search", [this](std::stop_token stop) { return searchPass(stop); })
    , m_playThread("image play", [this](std::stop_token stop) { return playPass(stop); })
{
    m_playList = std::move(m_setup.playList);
    m_owner.target = std::move(target);
    // Each stream takes its playback port from the image test's own counter.
    m_owner.allocatePort = NextImageTestPort;
    m_owner.withAudio = true;
    m_owner.playSound = true;
}

ImageTestRunner::~ImageTestRunner() { stop(); }

void ImageTestRunner::start()
{
    // Set before the threads start, so the first search cycle runs only after a full SearchCycleMs
    // has passed.
    m_cycleStart = vx::platform::GetTickCount();
    m_searchThread.start();
    m_playThread.start();
}

void ImageTestRunner::stop()
{
    // Both threads are asked to stop before either is joined, so they wind down together.
    m_searchThread.requestStop();
    m_playThread.requestStop();
    m_searchThread.stop();
    m_playThread.stop();
    m_onvif.stop();
    m_devices.cancelLogins();
    // Called after the play thread has ended, so no new stream can start once the current one is
    // stopped.
    stopCurrent();
    // Nothing refers to these sessions once the test is over.
    std::vector<DevicePtr> left;
    {
        std::lock_guard guard(m_playLock);
        left.swap(m_playList);
    }
    for (const DevicePtr& device : m_devices.devices().snapshot())
        left.push_back(device);
    // Records of an unfinished cycle and the play list's records are logged out together; LogOut's
    // swap to 0 makes a record listed twice harmless.
    m_devices.devices().clear();
    for (const DevicePtr& device : left)
        LogOut(*device);
}

// ---- search thread ---------------------------------------------------------------------

uint32_t ImageTestRunner::searchPass(std::stop_token stop)
{
    const uint32_t elapsed = vx::platform::GetTickCount() - m_cycleStart;
    // Returns the time left until the cycle is due, plus 1 ms; the return value is the wait before
    // the next pass.
    if (elapsed <= SearchCycleMs)
        return SearchCycleMs + 1 - elapsed;
    m_cycleStart = vx::platform::GetTickCount();
    searchCycle(stop);
    return 0;
}

void ImageTestRunner::searchCycle(std::stop_token stop)
{
    // Each cycle starts from an empty record list, taken-address set and ONVIF list.
    m_devices.devices().clear();
    m_taken.clear();
    m_onvifCameras.clear();
    IP_NET_DVR_StartSearchIPCEx(m_setup.searchAddress.c_str());
    uint32_t adapter = 0;
    vx::platform::ParseIpv4(m_setup.searchAddress, adapter);
    // The ONVIF probe gets half of the SDK search wait.
    m_onvif.start(adapter, SearchWaitMs / 2, vx::onvif::Credentials{"admin", "739105"});
    // Sleep returns false when a stop is requested. In that case the results are not read, but the
    // SDK search is still stopped below.
    const bool searched = vx::platform::Sleep(SearchWaitMs, stop);
    if (searched)
        readResults();
    IP_NET_DVR_StopSearchIPC();
    if (!searched)
        return;
    addressOrLogIn(stop);
    if (!waitForLogins(stop))
        return;
    // The identities read meanwhile (a silent ONVIF camera is left to the next cycle).
    takeOnvifCameras();
    m_onvif.stop();
    handOver();
    ++m_cycles;
}

void ImageTestRunner::readResults()
{
    const int count = IP_NET_DVR_GetSearchIPCCount();
    if (count >= SearchResultLimit)
        return;
    for (int i = 0; i < count; ++i) {
        SearchRecord found{};
        // A record the SDK fails to return is skipped.
        if (IP_NET_DVR_GetIPCInfoEx(i, &found, static_cast<int>(sizeof found)) != 0)
            continue;
        // A recorder or decoder is not tested, but its address is in use all the same.
        m_taken.addAnswer(found);
        if (!vx::discovery::IsCameraType(found))
            continue;
        auto device = std::make_shared<DeviceRecord>();
        // The search part of the record is copied in whole; the remaining fields keep their
        // defaults.
        static_cast<SearchRecord&>(*device) = found;
        // The search index is kept because ModifyIPCEx later addresses the camera by it.
        device->originalRow.store(i);
        SetRecordText(*device, device->userName, "admin");
        SetRecordText(*device, device->password, "739105");
        m_devices.devices().append(std::move(device));
    }
}

void ImageTestRunner::takeOnvifCameras()
{
    const std::set<std::string> sdkSerials = SerialsOf(m_devices.devices().snapshot());
    for (vx::discovery::OnvifFound& found : m_onvif.take()) {
        const std::string serial(vx::platform::FieldText(found.record.serialNumber));
        // A camera that answers both protocols is reached through the SDK, as in the list.
        if (!found.identified || serial.empty() || sdkSerials.contains(serial))
            continue;
        auto device = std::make_shared<DeviceRecord>();
        static_cast<SearchRecord&>(*device) = found.record;
        device->transport.store(Transport::Onvif);
        SetRecordText(*device, device->onvifXAddr, found.xaddr);
        SetRecordText(*device, device->onvifEndpoint, found.endpoint);
        SetRecordText(*device, device->currentVersion, found.firmware);
        SetRecordText(*device, device->userName, "admin");
        SetRecordText(*device, device->password, "739105");
        // Marked logged in with no session; IsPlayable accepts this because its transport is
        // ONVIF.
        device->loginState.store(LoginState::LoggedIn);
        m_onvifCameras.push_back(std::move(device));
    }
}

void ImageTestRunner::addressOrLogIn(std::stop_token stop)
{
    const std::vector<DevicePtr> records = m_devices.devices().snapshot();
    // Decided for all records first: both cameras of a conflict move, not only the first.
    std::vector<bool> moves(records.size());
    // The decision is made for every record before any address changes, so an assignment cannot
    // change another record's verdict.
    for (size_t k = 0; k < records.size(); ++k)
        moves[k] = InAddressConflict(records, k) ||
                   OffAdapterSubnets(RecordText(*records[k], records[k]->ipAddress), m_setup.adapterAddresses);
    // The cycle's addressing is a command of its own: each moved camera's outcome.
    std::vector<DevicePtr> moved;
    for (size_t k = 0; k < records.size(); ++k)
        if (moves[k])
            moved.push_back(records[k]);
    // The ledger covers only the moved records, and it is reported only when it has some.
    vx::access::OutcomeLedger outcomes(vx::access::CommandKind::ImageTestAddressing, moved);
    if (!moved.empty()) {
        // The PC's own addresses are taken too (asked here, off the window's thread).
        for (const std::string& address : m_setup.adapterAddresses)
            m_taken.add(address);
        // The first adapter's address is added on its own, because the assignment uses it as the
        // subnet.
        m_taken.add(m_setup.firstAdapterAddress);
        if (const auto source = vx::platform::CurrentNetworkSource())
            m_taken.add(source->localHostAddress());
    }
    // The stop request is checked before each record, so a stop leaves later records neither moved
    // nor logged in.
    for (size_t k = 0; k < records.size() && !stop.stop_requested(); ++k) {
        DeviceRecord& device = *records[k];
        if (moves[k]) {
            // Set before the assignment, so waitForLogins treats the record as settled even when
            // the move fails.
            device.loginState.store(ReAddressed);
            const std::string realAddress = RecordText(device, device.ipAddress);
            const std::string realMask = RecordText(device, device.subnetMask);
            const std::string realGateway = RecordText(device, device.gateway);
            // A camera that is not moved now stays where it is, and its record says so.
            const auto keepRealAddress = [&] {
                SetRecordText(device, device.ipAddress, realAddress);
                SetRecordText(device, device.subnetMask, realMask);
                SetRecordText(device, device.gateway, realGateway);
            };
            // Without a free host number the camera keeps its address and sits this cycle out.
            if (!AssignImageTestAddress(device, m_setup.assign, m_setup.firstAdapterAddress, m_taken)) {
                outcomes.fail(records[k], vx::access::steps::NoFreeAddress);
                continue;
            }
            if (playListHolds(RecordText(device, device.serialNumber))) {
                keepRealAddress();
                outcomes.skip(records[k], vx::access::OutcomeReason::None); // on screen now: moved later
                continue;
            }
            // Sends the record, now carrying its new fields, to the search row it came from; 0
            // means the change was sent.
            if (const int sent =
                    IP_NET_DVR_ModifyIPCEx(device.originalRow.load(), &device, IP_NET_DVR_SEARCH_RECORD_SIZE, 1);
                sent == 0) {
                outcomes.succeed(records[k]);
                // A 50 ms pause separates successive changes.
                vx::platform::Sleep(50, stop);
            } else {
                keepRealAddress();
                outcomes.fail(records[k], vx::access::steps::Modify, sent);
            }
            continue;
        }
        m_devices.logIn(records[k]);
        // Logins are started 300 ms apart.
        vx::platform::Sleep(300, stop);
    }
    // The command's end is posted only when some camera was moved and the test was not stopped.
    if (!moved.empty() && !stop.stop_requested())
        vx::access::PostCommandEnded(m_devices.access().port(), outcomes);
}

bool ImageTestRunner::waitForLogins(std::stop_token stop)
{
    // Polls every 100 ms until every record is settled or LoginWaitMs of sleeps have passed. It
    // returns false on a stop, even when everything has settled.
    for (uint32_t waited = 0;; waited += 100) {
        const std::vector<DevicePtr> records = m_devices.devices().snapshot();
        if (std::all_of(records.begin(), records.end(), [](const DevicePtr& d) { return Settled(*d); }) ||
            waited >= LoginWaitMs)
            return !stop.stop_requested();
        if (!vx::platform::Sleep(100, stop))
            return false;
    }
}

void ImageTestRunner::handOver()
{
    // A login still without an outcome is not handed over; its session goes with it.
    m_devices.cancelLogins();
    std::vector<DevicePtr> next, dropped;
    {
        std::lock_guard guard(m_devices.devices().lock());
        // A record without a session, whether re-addressed or failed, is neither handed on nor
        // logged out.
        for (const DevicePtr& device : m_devices.devices().itemsLocked()) {
            if (device->sessionHandle.load() > 0 && device->loginState.load() == LoginState::LoggedIn)
                next.push_back(device);
            else if (device->sessionHandle.load() > 0)
                dropped.push_back(device);
        }
    }
    // Logged out outside the list lock: a logout waits for the session's callbacks, which take it.
    for (const DevicePtr& device : dropped) {
        LogOut(*device);
        // Marked failed so the record reads as not logged in after its logout.
        device->loginState.store(LoginState::Failed);
    }
    m_devices.devices().clear();
    for (const DevicePtr& device : m_onvifCameras)
        next.push_back(device);
    std::vector<DevicePtr> previous;
    {
        std::lock_guard guard(m_playLock);
        previous.swap(m_playList);
        m_playList = std::move(next);
        // The flag makes the play thread's next choice start afresh from the new list.
        m_newList = true;
    }
    for (const DevicePtr& device : previous)
        LogOut(*device);
}

bool ImageTestRunner::playListHolds(const std::string& serial) const
{
    std::lock_guard guard(m_playLock);
    // Matches on serial number only, so a camera in the play list is found even under another
    // address.
    return std::any_of(m_playList.begin(), m_playList.end(),
                       [&](const DevicePtr& d) { return RecordText(*d, d->serialNumber) == serial; });
}

// ---- play thread -----------------------------------------------------------------------

uint32_t ImageTestRunner::playPass(std::stop_token stop)
{
    // Five passes out of six return at once without checking.
    if (++m_passes % PassesPerCheck != 0)
        return PlayPassMs;
    const StreamProgress progress = ProgressOf(m_owner);
    const StreamVerdict verdict =
        CheckStream(m_check, progress.streaming, progress.portOpen, progress.blocks, vx::platform::GetTickCount());
    // Only a switch verdict acts; a keep or a wait leaves the stream as it is.
    if (verdict == StreamVerdict::Switch)
        switchStream(stop);
    return PlayPassMs;
}

void ImageTestRunner::switchStream(std::stop_token stop)
{
    // The current stream is stopped first, so it ends even when no next device is found.
    stopCurrent();
    DevicePtr next;
    {
        std::lock_guard guard(m_playLock);
        const int chosen = chooseNextLocked();
        // With no next device the screen stays empty; the next check sees no stream and tries
        // again.
        if (chosen < 0)
            return;
        m_index = chosen;
        next = m_playList[static_cast<size_t>(chosen)];
    }
    const std::string serial = RecordText(*next, next->serialNumber);
    // Kept so that a new list without a newcomer resumes the same camera.
    m_lastShown = serial;
    // The check state and the block counter start from zero for the new stream.
    m_check = StreamCheck{};
    m_owner.videoBlocks.store(0);
    {
        std::lock_guard guard(m_currentLock);
        m_current = next;
        if (m_shown.size() >= ShownHistoryLimit)
            m_shown.erase(m_shown.begin());
        m_shown.push_back(ShownStream{serial, vx::platform::GetTickCount()});
    }
    // The bar shows the version the camera gives now, not the one its list entry had: the
    // previous camera's version goes at once, the new one comes with the reply.
    if (m_showVersion)
        m_showVersion(std::string());
    if (next->transport.load() == Transport::Onvif) {
        // Read by this cycle's search (GetDeviceInformation): no older than the list itself.
        if (m_showVersion)
            m_showVersion(RecordText(*next, next->currentVersion));
        StartOnvifStream(m_owner, *next, StreamKind::Main, stop);
        return;
    }
    // The version watch is set before the stream starts, and its reply also reaches the bar
    // through m_showVersion.
    m_devices.readShownVersion(next, m_showVersion);
    StartStream(m_owner, *next, StreamKind::Main);
}

int ImageTestRunner::chooseNextLocked()
{
    if (m_newList) {
        m_newList = false;
        m_index = -1;
        // A newcomer comes first, then the camera last shown, then the first playable one. With
        // previous serials {A, B} and a new list [A, B, C], C is chosen. With a new list [B, A]
        // and A last shown, index 1 is chosen.
        int chosen = FirstNewcomer(m_playList, m_seenSerials);
        if (chosen < 0)
            chosen = IndexOfSerial(m_playList, m_lastShown);
        if (chosen < 0)
            chosen = NextPlayable(m_playList, -1);
        // Every listed serial is remembered, playable or not.
        m_seenSerials = SerialsOf(m_playList);
        return chosen;
    }
    // At the end of the list the screen stays empty until a new list arrives.
    if (m_index >= static_cast<int>(m_playList.size()) - 1)
        return -1;
    return NextPlayable(m_playList, m_index);
}

void ImageTestRunner::stopCurrent()
{
    // Progress is read before StopStream, so the history keeps what the stream had reached.
    const StreamProgress progress = ProgressOf(m_owner);
    const bool portOpened = progress.portOpen;
    // Ending the version watch first means a late reply from the old camera no longer reaches the
    // record or the bar.
    m_devices.readShownVersion(nullptr, {});
    StopStream(m_owner);
    IP_ZKW_StopSound();
    std::lock_guard guard(m_currentLock);
    // Only the open entry is closed, and only once, since its end tick is then nonzero.
    if (m_current && !m_shown.empty() && m_shown.back().ended == 0) {
        m_shown.back().ended = vx::platform::GetTickCount();
        m_shown.back().blocks = progress.blocks;
        m_shown.back().portOpened = portOpened;
        // The start of the first-block wait is recorded only when the stream was in that wait.
        if (m_check.waiting == StreamCheck::Waiting::ForFirstBlock)
            m_shown.back().waitedForBlockFrom = m_check.since;
    }
    m_current.reset();
}

std::vector<DevicePtr> ImageTestRunner::playList() const
{
    std::lock_guard guard(m_playLock);
    // Returns a copy, so the caller can read it without holding m_playLock.
    return m_playList;
}

DevicePtr ImageTestRunner::currentDevice() const
{
    std::lock_guard guard(m_currentLock);
    return m_current;
}

std::vector<ShownStream> ImageTestRunner::shownStreams() const
{
    std::lock_guard guard(m_currentLock);
    return m_shown;
}

} // namespace vx::video

/*
 * Runs the timed device search. It starts the SDK search on one adapter address, then on each
 * timer tick reads the new answers and restarts the search, stepping through every adapter when
 * the user chose all of them. An ONVIF probe runs alongside. SDK answers become records in the
 * working list as they arrive, kept once per serial number. ONVIF answers are taken only at the
 * end and dropped when their serial or MAC was already seen. When the search time runs out, the
 * working list goes into the table, conflicts are marked, and the end is posted to the event
 * thread and signalled.
 */
#include "discovery/DeviceSearch.h"

#include "access/AnsiText.h"
#include "access/DeviceAccess.h"
#include "access/EventMessages.h"
#include "discovery/AdapterList.h"
#include "device/DeviceRecord.h"
#include "discovery/DeviceTable.h"
#include "discovery/SeenAddresses.h"
#include "platform/Clock.h"
#include "platform/CodePage.h"
#include "platform/NetGuard.h"
#include "resources/StringIds.h"
#include "resources/StringTables.h"
#include "sdk/netsdk/NetSdk.h"

#include <algorithm>

namespace vx::discovery {

bool IsCameraType(const SearchRecord& record)
{
    // A type containing any of these texts anywhere is not a camera; an empty type counts as a
    // camera.
    const std::string_view type = vx::platform::FieldText(record.deviceType);
    for (const char* other : {"NVR", "DEC", "MDEC", "DVS"})
        if (type.find(other) != std::string_view::npos)
            return false;
    return true;
}

std::string AddressOfChoice(const QString& item)
{
    // Items from adapterItems start with "[ ", so dropping two characters and cutting at the next
    // blank leaves the address text alone.
    QString rest = item.mid(2);
    const int blank = rest.indexOf(QLatin1Char(' '));
    if (blank >= 0)
        rest.truncate(blank);
    return vx::access::ToAnsi(rest);
}

DeviceSearch::DeviceSearch(DeviceTable& table, AdapterList& adapters, SeenAddresses& seen,
                           vx::access::DeviceAccess& access, std::function<void()> clearTable, QObject* parent)
    : QObject(parent)
    , m_table(table)
    , m_adapters(adapters)
    , m_seenAddresses(seen)
    , m_access(access)
    , m_clearTable(std::move(clearTable))
{
    m_timer.setTimerType(Qt::PreciseTimer);
    connect(&m_timer, &QTimer::timeout, this, &DeviceSearch::SearchTick);
}

// Values outside 5 to 120 are clamped, e.g. 3 becomes 5 and 200 becomes 120.
void DeviceSearch::setSearchTimeSeconds(int seconds) { m_state.searchTimeSeconds = std::clamp(seconds, 5, 120); }

// The tick period grows with the search time: 5 s gives 2000 ms and 120 s gives 13500 ms, before
// ScaledIntervalMs adjusts it.
int DeviceSearch::timerIntervalMs() const { return m_state.searchTimeSeconds * 100 + 1500; }

void DeviceSearch::startPeriodTimer()
{
    m_timer.start(vx::platform::ScaledIntervalMs(timerIntervalMs()));
}

void DeviceSearch::StartDeviceSearch()
{
    vx::access::WindowPort& port = m_access.port();
    m_access.working().clear();
    m_seenSerials.clear();
    m_seenMacs.clear();
    m_seenAddresses.clear();
    m_access.BeginCommand();
    port.setTickedCount(0);
    port.showCommandCounters(0, 0);
    m_clearTable();
    if (m_adapters.empty()) {
        port.prompts().showMessage(vx::res::LoadText(ids::NoValidAdapter), vx::res::LoadText(ids::AppTitle));
        m_access.FinishCommand();
        return;
    }
    m_state.adapterChoice = port.selectedAdapterIndex();
    // A chosen adapter searches only its own address; if its combo text matches no list entry, the
    // previous searchAddress stays in use.
    if (m_state.adapterChoice > 0) {
        const int found = m_adapters.findByAddress(AddressOfChoice(port.adapterChoiceText(m_state.adapterChoice)));
        if (found >= 0)
            m_state.searchAddress = m_adapters.address(found);
    } else {
        // Choice 0 (all adapters) starts on the first adapter and leaves the cursor on the second
        // for SearchTick.
        m_state.adapterCursor = 0;
        m_state.searchAddress = m_adapters.address(0);
        m_state.adapterCursor = 1;
    }
    port.setSearchButtonEnabled(false);
    startOnvif();
    m_state.searchStart = vx::platform::GetTickCount();
    m_access.state().searchLogin.store(1);
    m_state.readCursor = 0;
    port.showSearchStatus(vx::res::LoadText(ids::SearchingDevices));
    IP_NET_DVR_StartSearchIPCEx(m_state.searchAddress.c_str());
    startPeriodTimer();
}

// Does the same work as StartDeviceSearch in a different order, but does nothing at all without
// adapters: no message and no command. It also leaves the search button and the ticked count
// alone.
void DeviceSearch::StartupSearch()
{
    if (m_adapters.empty())
        return;
    vx::access::WindowPort& port = m_access.port();
    m_state.adapterChoice = 0;
    m_state.adapterCursor = 0;
    m_state.searchAddress = m_adapters.address(0);
    m_state.adapterCursor = 1;
    port.showSearchStatus(vx::res::LoadText(ids::SearchingDevices));
    m_access.state().searchLogin.store(1);
    m_state.searchStart = vx::platform::GetTickCount();
    m_state.readCursor = 0;
    m_access.working().clear();
    m_seenSerials.clear();
    m_seenMacs.clear();
    startOnvif();
    m_seenAddresses.clear();
    port.showCommandCounters(0, 0);
    m_clearTable();
    IP_NET_DVR_StartSearchIPCEx(m_state.searchAddress.c_str());
    m_access.BeginCommand();
    startPeriodTimer();
}

void DeviceSearch::SearchTick()
{
    // Once the search time has passed since searchStart, the search stops and finishes without
    // another read of the SDK's answers.
    if (vx::platform::GetTickCount() - m_state.searchStart >= static_cast<uint32_t>(m_state.searchTimeSeconds) * 1000u) {
        m_timer.stop();
        IP_NET_DVR_StopSearchIPC();
        FinishSearch();
        return;
    }
    ReadNewResults();
    // Reading starts again at index 0 after each restart; devices read again are dropped by
    // m_seenSerials.
    m_state.readCursor = 0;
    IP_NET_DVR_StopSearchIPC();
    // With all adapters the address rotates. For 3 adapters, the first search uses adapter 0 and
    // the ticks then use 1, 2, 2 (the cursor resets to 0), 0, 1, 2, 2 and so on.
    if (m_state.adapterChoice == 0) {
        if (m_state.adapterCursor < static_cast<unsigned>(m_adapters.size())) {
            m_state.searchAddress = m_adapters.address(static_cast<int>(m_state.adapterCursor));
            ++m_state.adapterCursor;
        } else {
            m_state.adapterCursor = 0;
        }
    }
    IP_NET_DVR_StartSearchIPCEx(m_state.searchAddress.c_str());
}

void DeviceSearch::ReadNewResults()
{
    const int count = IP_NET_DVR_GetSearchIPCCount();
    if (count <= m_state.readCursor)
        return;
    vx::access::DeviceList& working = m_access.working();
    for (int i = m_state.readCursor; i < count; ++i) {
        SearchRecord found{};
        // Answers the SDK does not hand over (non-zero return) are skipped for good, because the
        // cursor still moves past them.
        if (IP_NET_DVR_GetIPCInfoEx(i, &found, static_cast<int>(sizeof found)) != 0)
            continue;
        // A recorder or decoder is no row, but its address is in use all the same.
        m_seenAddresses.addAnswer(found);
        // The MAC is kept for every answer, camera or not, so ONVIF answers from the same device
        // are dropped later.
        m_seenMacs.insert(std::string(vx::platform::FieldText(found.macAddress)));
        if (!IsCameraType(found))
            continue;
        std::string serial(vx::platform::FieldText(found.serialNumber));
        if (m_seenSerials.contains(serial))
            continue;
        // When the table creates no record, the serial stays unseen, so a later answer with it is
        // tried again.
        DevicePtr device = m_table.CreateRecord(found);
        if (!device)
            continue;
        m_seenSerials.insert(std::move(serial));
        working.append(device);
    }
    m_state.readCursor = count;
    m_table.RefreshLinkStyle();
}

void DeviceSearch::startOnvif()
{
    uint32_t adapter = 0;
    // Only a chosen adapter gives the probe its address; with all adapters it gets 0.
    if (m_state.adapterChoice > 0)
        vx::platform::ParseIpv4(m_state.searchAddress, adapter);
    // The probe listens for part of the search time: the devices' identities are read in what
    // remains, before the search ends.
    const uint32_t searchMs = static_cast<uint32_t>(m_state.searchTimeSeconds) * 1000u;
    // The probe listens for half the search time, capped at 2000 ms, which is the full 2000 ms for
    // any search time of 4 s or more. Each probe match is read with the credentials named for it,
    // or with the default account.
    m_onvif.start(adapter, std::min<uint32_t>(2000, searchMs / 2),
                  [accounts = m_onvifAccounts](const vx::onvif::ProbeMatch& match) {
                      const vx::onvif::Credentials* named = accounts ? accounts->forProbe(match) : nullptr;
                      return named ? *named : DefaultOnvifAccount();
                  });
}

void DeviceSearch::takeOnvifDevices()
{
    vx::access::DeviceList& working = m_access.working();
    // Read a few at a time, they come in any order: the rows follow the devices' addresses.
    std::vector<OnvifFound> devices = m_onvif.take();
    // Addresses are compared as text, so a last part of "10" sorts before "9".
    std::stable_sort(devices.begin(), devices.end(), [](const OnvifFound& a, const OnvifFound& b) {
        return vx::platform::FieldText(a.record.ipAddress) < vx::platform::FieldText(b.record.ipAddress);
    });
    for (OnvifFound& found : devices) {
        const std::string serial(vx::platform::FieldText(found.record.serialNumber));
        const std::string mac(vx::platform::FieldText(found.record.macAddress));
        // Its address is taken whatever becomes of the row.
        m_seenAddresses.addAnswer(found.record);
        // Empty serials and MACs never match, so a device with neither always gets a row unless
        // record creation fails.
        if ((!serial.empty() && m_seenSerials.contains(serial)) || (!mac.empty() && m_seenMacs.contains(mac)))
            continue;
        DevicePtr device = m_table.CreateRecord(found.record);
        if (!device)
            continue;
        device->transport.store(Transport::Onvif);
        SetRecordText(*device, device->onvifXAddr, found.xaddr);
        SetRecordText(*device, device->onvifEndpoint, found.endpoint);
        SetRecordText(*device, device->currentVersion, found.firmware);
        SetRecordText(*device, device->cloudId, vx::access::ToAnsi(QStringLiteral("—")));
        // Its commands go with the account it was read with.
        SetRecordText(*device, device->userName, found.account.user);
        SetRecordText(*device, device->password, found.account.password);
        // A device whose identity could not be read still gets a row, but as Failed, so HasSession
        // finds no session for its commands.
        device->loginState.store(found.identified ? LoginState::LoggedIn : LoginState::Failed);
        // Only the serial is added here; the MAC set is not updated by ONVIF answers.
        if (!serial.empty())
            m_seenSerials.insert(serial);
        working.append(device);
    }
}

void DeviceSearch::FinishSearch()
{
    vx::access::DeviceList& working = m_access.working();
    takeOnvifDevices();
    // Rows appear only now, once the ONVIF devices have joined the working list. Address conflicts
    // among them are marked afterwards.
    m_table.InsertFoundDevices(working, m_access.rows());
    m_table.MarkConflictPeers(working, m_access.rows());
    m_access.port().showSearchStatus(vx::res::LoadText(ids::SearchFinishedTotal));
    m_access.port().showTotalCount(m_table.RowCount());
    m_access.postToEventThread(vx::access::MsgSearchFinished);
    emit searchFinished(m_table.RowCount());
}

void DeviceSearch::abandon()
{
    // Stops the timer and the probe only: no answers are taken, no rows are inserted, and
    // searchFinished is not emitted.
    m_timer.stop();
    m_onvif.stop();
}

} // namespace vx::discovery

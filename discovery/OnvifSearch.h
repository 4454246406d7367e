#pragma once
// The ONVIF side of a device search. A WS-Discovery probe (in the lab: unicast to the
// endpoints of VEXMUND_ONVIF_LAB), then each answering device's identity from its device
// service: its clock (for the security header), then with the account's credentials its
// information (manufacturer, model, firmware, serial number), its network interface (MAC,
// address, prefix) and its default gateway. Each device found becomes a search record as the
// SDK's search delivers them, so the list shows it in the same columns.
//
// The account of each device is chosen from what its probe answer shows (OnvifAccountChooser):
// the default account, or the per-device credentials that name it (OnvifAccounts).
//
// Threads: start() runs the probe and the identities on a worker of its own (a few devices at
// a time, so one silent device does not hold the others back); the search takes the devices
// found so far from any thread. stop() cancels the HTTP calls under way and joins.

#include "sdk/netsdk/SearchRecord.h"
#include "sdk/onvif/Credentials.h"
#include "sdk/onvif/ProbeMessages.h"

#include <atomic>
#include <functional>
#include <mutex>
#include <stop_token>
#include <string>
#include <thread>
#include <vector>

namespace vx::discovery {

struct OnvifFound {
    SearchRecord record{};   // serial, type "ONVIF manufacturer model", MAC, address, mask, gateway
    std::string xaddr;       // the device service
    std::string endpoint;    // its endpoint reference
    std::string firmware;
    bool identified = false; // the authenticated calls answered
    std::string failure;     // why not (a SOAP fault's subcode, a timeout...)
    bool accountRefused = false; // the device answered, and refused the account
    vx::onvif::Credentials account; // the account it was read with
};

// The account a device is read with, by its probe answer. Called on the search's threads.
using OnvifAccountChooser = std::function<vx::onvif::Credentials(const vx::onvif::ProbeMatch&)>;

// The account of the settings for ONVIF devices: admin and the factory password, as for the
// SDK's logins.
vx::onvif::Credentials DefaultOnvifAccount();

// One device's identity; the address of the row is the device's own (from its interface),
// or the XAddr's host when the authenticated calls fail.
OnvifFound ReadOnvifIdentity(const vx::onvif::ProbeMatch& match, const vx::onvif::Credentials& credentials,
                             std::stop_token stop);

// The network video transmitters answering a WS-Discovery probe (in the lab: the endpoints of
// VEXMUND_ONVIF_LAB; none under the loopback guard without them), listening `listenMs`.
std::vector<vx::onvif::ProbeMatch> ProbeOnvifDevices(uint32_t adapterAddress, uint32_t listenMs, std::stop_token stop);

// Whether a probe answer names this MAC without credentials: its 12 hexadecimal digits in the
// endpoint reference (many devices build their urn:uuid from it) or in a scope.
bool ProbeNamesMac(const vx::onvif::ProbeMatch& match, std::string_view mac);

class OnvifSearch final {
public:
    // Devices whose identity is read at the same time.
    static constexpr size_t Concurrency = 8;

    ~OnvifSearch();

    // Probes (listening `listenMs` nominal ms) from the adapter `adapterAddress` (host order,
    // 0: any) and reads every answering device; a search still running is stopped first.
    void start(uint32_t adapterAddress, uint32_t listenMs, OnvifAccountChooser accountFor);
    // Every device with the same account.
    void start(uint32_t adapterAddress, uint32_t listenMs, vx::onvif::Credentials credentials);
    // The devices found since the last take.
    std::vector<OnvifFound> take();
    bool running() const { return m_running.load(); }
    void stop();

private:
    void run(uint32_t adapterAddress, uint32_t listenMs, const OnvifAccountChooser& accountFor, std::stop_token stop);

    std::mutex m_lock;
    std::vector<OnvifFound> m_found;
    std::atomic<bool> m_running{false};
    std::jthread m_worker;
};

} // namespace vx::discovery

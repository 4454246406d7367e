/*
 * Runs the ONVIF half of a search. ProbeOnvifDevices gathers WS-Discovery answers from video
 * transmitters, and ReadOnvifIdentity turns one answer into an OnvifFound by calling its device
 * service for the clock, the device information, the network interfaces and the default gateway,
 * in that order. OnvifSearch::start launches run on a jthread, which probes once, then reads the
 * devices concurrently and appends each result to m_found under m_lock. take drains that list from
 * any thread, and stop or the destructor requests a stop and joins, so the worker never outlives
 * the object its lambda captures.
 */
#include "discovery/OnvifSearch.h"

#include "platform/CodePage.h"
#include "platform/ConcurrentEach.h"
#include "platform/HexDigits.h"
#include "platform/NetGuard.h"
#include "sdk/onvif/DeviceService.h"
#include "sdk/onvif/DiscoveryProber.h"
#include "sdk/onvif/HttpSession.h"
#include "sdk/onvif/NetmaskPrefix.h"

#include <algorithm>
#include <cctype>
#include <utility>

namespace vx::discovery {
namespace {

// "00:1a:2b:..." in the SDK's spelling (upper case, colons), whatever the device wrote.
std::string SdkMac(const std::string& mac)
{
    std::string out;
    for (const char c : mac) {
        if (!std::isxdigit(static_cast<unsigned char>(c)))
            continue;
        // A colon goes in before every third character and non-hex characters are dropped, so
        // "001a2b000011" and "00-1a-2b-00-00-11" both become "00:1A:2B:00:00:11".
        if (!out.empty() && out.size() % 3 == 2)
            out += ':';
        out += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    return out;
}

// The host of "http://HOST[:PORT]/...".
std::string UrlHost(const std::string& url)
{
    const size_t start = url.find("://");
    if (start == std::string::npos)
        return {};
    const size_t from = start + 3;
    const size_t end = url.find_first_of(":/", from);
    return url.substr(from, end == std::string::npos ? std::string::npos : end - from);
}

} // namespace

vx::onvif::Credentials DefaultOnvifAccount() { return {"admin", "739105"}; }

OnvifFound ReadOnvifIdentity(const vx::onvif::ProbeMatch& match, const vx::onvif::Credentials& credentials,
                             std::stop_token stop)
{
    OnvifFound found;
    found.account = credentials;
    found.endpoint = match.endpointAddress;
    found.xaddr = match.xaddrs.empty() ? std::string() : match.xaddrs.front();
    // The XAddr host is the fallback address; it stays in the record when a later call fails or no
    // enabled interface has an address.
    vx::platform::CopyToField(found.record.ipAddress, UrlHost(found.xaddr));
    vx::platform::CopyToField(found.record.deviceType, "ONVIF");
    if (found.xaddr.empty()) {
        found.failure = "no device service address";
        return found;
    }
    vx::onvif::HttpSession http{vx::onvif::HttpOptions{}};
    http.setCredentials(credentials);
    vx::onvif::DeviceService device(http, found.xaddr, credentials, stop);
    // Unauthenticated; its clock makes the security header of the calls below acceptable.
    if (const auto clock = device.getSystemDateAndTime(); !clock.ok()) {
        found.failure = clock.error.describe();
        return found;
    }
    const auto information = device.getDeviceInformation();
    if (!information.ok()) {
        found.failure = information.error.describe();
        // Only a NotAuthorized subcode marks the account as refused; timeouts and other faults
        // leave accountRefused false.
        found.accountRefused = information.error.hasOnvifSubcode("NotAuthorized");
        return found;
    }
    const vx::onvif::DeviceInformation& info = information.value;
    vx::platform::CopyToField(found.record.serialNumber, info.serialNumber);
    // This overwrites the bare "ONVIF" type set above once the device has identified itself.
    vx::platform::CopyToField(found.record.deviceType, "ONVIF " + info.manufacturer + " " + info.model);
    found.firmware = info.firmwareVersion;
    const auto interfaces = device.getNetworkInterfaces();
    if (!interfaces.ok()) {
        found.failure = interfaces.error.describe();
        return found;
    }
    // Only the first enabled interface is used. Its MAC is written even when it has no IPv4
    // address, and a manual address is preferred over the DHCP one.
    for (const vx::onvif::NetworkInterface& entry : interfaces.value) {
        if (!entry.enabled)
            continue;
        vx::platform::CopyToField(found.record.macAddress, SdkMac(entry.hwAddress));
        const std::optional<vx::onvif::Ipv4Address> address =
            !entry.manual.empty() ? std::optional(entry.manual.front()) : entry.fromDhcp;
        if (address) {
            vx::platform::CopyToField(found.record.ipAddress, address->address);
            // A prefix that cannot be converted leaves the mask empty instead of failing the read.
            vx::platform::CopyToField(found.record.subnetMask,
                                      vx::onvif::PrefixLengthToMask(address->prefixLength).value_or(std::string()));
        }
        break;
    }
    // A failed gateway call is not a failure of the read: the device still counts as identified.
    if (const auto gateway = device.getNetworkDefaultGateway(); gateway.ok() && !gateway.value.ipv4.empty())
        vx::platform::CopyToField(found.record.gateway, gateway.value.ipv4.front());
    found.identified = true;
    return found;
}

std::vector<vx::onvif::ProbeMatch> ProbeOnvifDevices(uint32_t adapterAddress, uint32_t listenMs, std::stop_token stop)
{
    vx::onvif::ProbeOptions options;
    if (auto lab = vx::onvif::LabEndpointsFromEnvironment())
        options.labEndpoints = std::move(*lab);
    // Nothing to probe: under the loopback guard only the lab's endpoints may be asked.
    if (options.labEndpoints.empty() && vx::platform::NetGuardLoopbackOnly())
        return {};
    options.adapterAddress = adapterAddress;
    options.listenMs = listenMs;
    vx::onvif::ProbeOutcome probe = vx::onvif::RunProbe(options, stop);
    // Only network video transmitters that give at least one service address are kept.
    std::erase_if(probe.matches, [](const vx::onvif::ProbeMatch& match) {
        return !match.isNetworkVideoTransmitter() || match.xaddrs.empty();
    });
    return std::move(probe.matches);
}

bool ProbeNamesMac(const vx::onvif::ProbeMatch& match, std::string_view mac)
{
    const std::string wanted = vx::platform::LowerHexDigits(mac);
    // Text holding other than 12 hex digits names no MAC, so an empty or malformed mac never
    // matches.
    if (wanted.size() != 12)
        return false;
    // The text's hex digits are joined before the search, so the MAC matches whatever characters
    // the text puts between its digits.
    const auto holds = [&](const std::string& text) { return vx::platform::LowerHexDigits(text).find(wanted) != std::string::npos; };
    return holds(match.endpointAddress) || std::any_of(match.scopes.begin(), match.scopes.end(), holds);
}

OnvifSearch::~OnvifSearch() { stop(); }

void OnvifSearch::start(uint32_t adapterAddress, uint32_t listenMs, vx::onvif::Credentials credentials)
{
    // Every device gets the same captured account, whatever its probe answer shows.
    start(adapterAddress, listenMs, [credentials = std::move(credentials)](const vx::onvif::ProbeMatch&) { return credentials; });
}

void OnvifSearch::start(uint32_t adapterAddress, uint32_t listenMs, OnvifAccountChooser accountFor)
{
    // Stopping and joining first means only one worker ever writes m_found, and results of an
    // earlier search are not mixed in.
    stop();
    {
        std::lock_guard guard(m_lock);
        m_found.clear();
    }
    // The flag is set before the thread starts, so running() is true as soon as start returns; the
    // worker clears it when run returns.
    m_running.store(true);
    m_worker = std::jthread([this, adapterAddress, listenMs, accountFor = std::move(accountFor)](std::stop_token stop) {
        run(adapterAddress, listenMs, accountFor, stop);
        m_running.store(false);
    });
}

std::vector<OnvifFound> OnvifSearch::take()
{
    std::lock_guard guard(m_lock);
    // Hands over the list and leaves it empty, so each result is taken once.
    return std::exchange(m_found, {});
}

void OnvifSearch::stop()
{
    if (m_worker.joinable()) {
        m_worker.request_stop();
        // The same stop token went to the probe and to each device read, so requesting it before
        // the join lets them end early.
        m_worker.join();
    }
    m_running.store(false);
}

void OnvifSearch::run(uint32_t adapterAddress, uint32_t listenMs, const OnvifAccountChooser& accountFor,
                      std::stop_token stop)
{
    const std::vector<vx::onvif::ProbeMatch> matches = ProbeOnvifDevices(adapterAddress, listenMs, stop);
    // matches outlives the concurrent loop, so these pointers stay valid for every task.
    std::vector<const vx::onvif::ProbeMatch*> devices;
    for (const vx::onvif::ProbeMatch& match : matches)
        devices.push_back(&match);
    // A few devices at a time, each read whole by one thread.
    vx::platform::ForEachConcurrently(devices.size(), Concurrency, stop, [&](size_t at) {
        // accountFor runs on up to Concurrency threads at once, and results are appended in
        // completion order, not probe order.
        OnvifFound found = ReadOnvifIdentity(*devices[at], accountFor(*devices[at]), stop);
        std::lock_guard guard(m_lock);
        m_found.push_back(std::move(found));
    });
}

} // namespace vx::discovery

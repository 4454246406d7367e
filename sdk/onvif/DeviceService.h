#pragma once
// The device-management service of one camera: each call sends one SOAP request to the
// device service address and returns the response as a struct, or an OnvifError. Calls run
// one at a time on the session's connection; a stop token given at construction cancels the
// running call.
//
// Call getSystemDateAndTime first: it needs no credentials, and the clock offset it learns
// makes the UsernameToken of every later call acceptable to a device whose clock is off.

#include "sdk/onvif/DeviceMessages.h"
#include "sdk/onvif/DeviceSettings.h"
#include "sdk/onvif/OnvifTypes.h"
#include "sdk/onvif/SoapClient.h"

#include <functional>
#include <stop_token>
#include <string>
#include <vector>

namespace vx::onvif {

class DeviceService {
public:
    DeviceService(HttpSession& http, std::string deviceUrl, Credentials credentials, std::stop_token stop = {});

    const std::string& url() const { return m_url; }
    std::chrono::seconds clockOffset() const { return m_soap.clockOffset(); }
    void setClockOffset(std::chrono::seconds offset) { m_soap.setClockOffset(offset); }

    // Unauthenticated; sets the clock offset from the device's UTC time.
    OnvifResult<SystemDateTime> getSystemDateAndTime();
    OnvifResult<Capabilities> getCapabilities();
    OnvifResult<ServiceDirectory> getServices();
    OnvifResult<DeviceInformation> getDeviceInformation();
    OnvifResult<std::vector<NetworkInterface>> getNetworkInterfaces();
    OnvifResult<NetworkGateway> getNetworkDefaultGateway();
    // A manual IPv4 address with DHCP off; the value is RebootNeeded.
    OnvifResult<bool> setNetworkInterfaces(const std::string& interfaceToken, const Ipv4Address& address);
    OnvifError setNetworkDefaultGateway(const std::string& ipv4Gateway);
    OnvifError setSystemDateAndTime(const UtcDateTime& utc, bool daylightSavings);
    // The time and the device's zone (POSIX TZ text); without a time, the zone alone.
    OnvifError setSystemDateAndTime(const std::optional<UtcDateTime>& utc, bool daylightSavings,
                                    const std::string& timeZone);
    OnvifResult<NtpConfig> getNtp();
    OnvifError setNtp(bool fromDhcp, const std::vector<NtpServer>& manual);
    // Names and levels (never passwords).
    OnvifResult<std::vector<UserAccount>> getUsers();
    // After a password change of the account this service uses, make a new DeviceService (or
    // session) with the new credentials: this one keeps sending the old password.
    OnvifError setUsers(const std::vector<UserAccount>& users);
    OnvifResult<std::string> systemReboot();
    OnvifError setSystemFactoryDefault(FactoryDefault kind);
    OnvifResult<FirmwareUpgradeTicket> startFirmwareUpgrade();

private:
    template <class T>
    OnvifResult<T> invoke(const DeviceRequest& request, Authentication authentication,
                          const std::function<OnvifResult<T>(pugi::xml_node)>& read);
    OnvifError invokeEmpty(const OnvifResult<DeviceRequest>& request, const char* operation);

    SoapClient m_soap;
    std::string m_url;
    std::stop_token m_stop;
};

} // namespace vx::onvif

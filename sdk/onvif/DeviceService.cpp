/*
 * Implements the device-management calls on top of one SoapClient. Each public method builds its
 * request, and invoke passes it to CallService together with the device URL, the stop token and a
 * reader that turns the response element into the result. Calls whose response carries nothing go
 * through invokeEmpty. invokeEmpty returns a request builder's error unchanged, and otherwise only
 * checks that the reply is the operation's response element. getSystemDateAndTime is the only call
 * sent without authentication, and the only one that writes shared state: the clock offset kept
 * inside m_soap.
 */
#include "sdk/onvif/DeviceService.h"

#include "sdk/onvif/DeviceReplies.h"
#include "sdk/onvif/ServiceCall.h"

namespace vx::onvif {

// The credentials are moved into m_soap. The stop token is stored and handed to every call made
// through invoke.
DeviceService::DeviceService(HttpSession& http, std::string deviceUrl, Credentials credentials,
                             std::stop_token stop)
    : m_soap(http, std::move(credentials))
    , m_url(std::move(deviceUrl))
    , m_stop(std::move(stop))
{
}

// Every call funnels through here, so the session, URL and cancellation come from the members and
// never from the caller. The template is defined in this file, so only the members here
// instantiate it.
template <class T>
OnvifResult<T> DeviceService::invoke(const DeviceRequest& request, Authentication authentication,
                                     const std::function<OnvifResult<T>(pugi::xml_node)>& read)
{
    return CallService<T>(m_soap, m_url, request, authentication, m_stop, read);
}

OnvifError DeviceService::invokeEmpty(const OnvifResult<DeviceRequest>& request, const char* operation)
{
    // A builder's InvalidArgument returns before anything is sent.
    if (!request.ok())
        return request.error;
    // The lambda wraps ReadEmptyResponse's error in an OnvifResult<bool> so the generic invoke can
    // be reused; only the error is passed back and the bool is discarded.
    return invoke<bool>(request.value, Authentication::UsernameToken, [operation](pugi::xml_node response) {
               return OnvifResult<bool>{ReadEmptyResponse(response, operation), true};
           }).error;
}

OnvifResult<SystemDateTime> DeviceService::getSystemDateAndTime()
{
    // Sent without authentication, because the offset that makes an authenticated request line up
    // with the device's clock is not known yet.
    OnvifResult<SystemDateTime> result =
        invoke<SystemDateTime>(GetSystemDateAndTimeRequest(), Authentication::None, ReadSystemDateAndTime);
    // The offset changes only when the reply carries a UTC time that converts; otherwise the
    // previous offset stays as it was.
    if (result.ok() && result.value.utc) {
        if (const std::optional<SystemTime> deviceNow = ToSystemTime(*result.value.utc)) {
            // For example, if the device says 12:00:30 while the local clock reads 12:00:00, the
            // offset is +30 s. duration_cast truncates any fraction toward zero.
            const auto offset = std::chrono::duration_cast<std::chrono::seconds>(
                *deviceNow - std::chrono::system_clock::now());
            m_soap.setClockOffset(offset);
        }
    }
    return result;
}

OnvifResult<Capabilities> DeviceService::getCapabilities()
{
    return invoke<Capabilities>(GetCapabilitiesRequest(), Authentication::UsernameToken, ReadCapabilities);
}

OnvifResult<ServiceDirectory> DeviceService::getServices()
{
    return invoke<ServiceDirectory>(GetServicesRequest(true), Authentication::UsernameToken, ReadServices);
}

OnvifResult<DeviceInformation> DeviceService::getDeviceInformation()
{
    return invoke<DeviceInformation>(GetDeviceInformationRequest(), Authentication::UsernameToken,
                                     ReadDeviceInformation);
}

OnvifResult<std::vector<NetworkInterface>> DeviceService::getNetworkInterfaces()
{
    return invoke<std::vector<NetworkInterface>>(GetNetworkInterfacesRequest(), Authentication::UsernameToken,
                                                 ReadNetworkInterfaces);
}

OnvifResult<NetworkGateway> DeviceService::getNetworkDefaultGateway()
{
    return invoke<NetworkGateway>(GetNetworkDefaultGatewayRequest(), Authentication::UsernameToken,
                                  ReadNetworkDefaultGateway);
}

OnvifResult<bool> DeviceService::setNetworkInterfaces(const std::string& interfaceToken, const Ipv4Address& address)
{
    // The builder validates its arguments; on failure RebootNeeded is reported as false alongside
    // the error.
    OnvifResult<DeviceRequest> request = SetNetworkInterfacesRequest(interfaceToken, address);
    if (!request.ok())
        return {request.error, false};
    return invoke<bool>(request.value, Authentication::UsernameToken, ReadSetNetworkInterfaces);
}

OnvifError DeviceService::setNetworkDefaultGateway(const std::string& ipv4Gateway)
{
    // The operation name must match the response element exactly:
    // tds:SetNetworkDefaultGatewayResponse.
    return invokeEmpty(SetNetworkDefaultGatewayRequest(ipv4Gateway), "SetNetworkDefaultGateway");
}

OnvifError DeviceService::setSystemDateAndTime(const UtcDateTime& utc, bool daylightSavings)
{
    return invokeEmpty(SetSystemDateAndTimeRequest(utc, daylightSavings), "SetSystemDateAndTime");
}

// This overload carries a time zone and an optional time, so it can set the zone alone.
OnvifError DeviceService::setSystemDateAndTime(const std::optional<UtcDateTime>& utc, bool daylightSavings,
                                               const std::string& timeZone)
{
    return invokeEmpty(SetSystemDateAndTimeRequest(utc, daylightSavings, timeZone), "SetSystemDateAndTime");
}

OnvifResult<NtpConfig> DeviceService::getNtp()
{
    return invoke<NtpConfig>(GetNtpRequest(), Authentication::UsernameToken, ReadNtp);
}

OnvifError DeviceService::setNtp(bool fromDhcp, const std::vector<NtpServer>& manual)
{
    // "SetNTP" keeps the protocol's capitals, which differ from the method name, because it must
    // match tds:SetNTPResponse.
    return invokeEmpty(SetNtpRequest(fromDhcp, manual), "SetNTP");
}

OnvifResult<std::vector<UserAccount>> DeviceService::getUsers()
{
    return invoke<std::vector<UserAccount>>(GetUsersRequest(), Authentication::UsernameToken, ReadUsers);
}

OnvifError DeviceService::setUsers(const std::vector<UserAccount>& users)
{
    return invokeEmpty(SetUsersRequest(users), "SetUsers");
}

OnvifResult<std::string> DeviceService::systemReboot()
{
    return invoke<std::string>(SystemRebootRequest(), Authentication::UsernameToken, ReadSystemReboot);
}

OnvifError DeviceService::setSystemFactoryDefault(FactoryDefault kind)
{
    // This builder returns a bare DeviceRequest, which is wrapped with an empty (ok) error so
    // invokeEmpty accepts it.
    return invokeEmpty({{}, SetSystemFactoryDefaultRequest(kind)}, "SetSystemFactoryDefault");
}

OnvifResult<FirmwareUpgradeTicket> DeviceService::startFirmwareUpgrade()
{
    return invoke<FirmwareUpgradeTicket>(StartFirmwareUpgradeRequest(), Authentication::UsernameToken,
                                         ReadStartFirmwareUpgrade);
}

} // namespace vx::onvif

/*
 * Holds canned ONVIF device-service reply bodies as string constants, and one function that wraps
 * any body in a SOAP 1.2 envelope. The bodies use the env, tds, tt and ter prefixes without
 * declaring them. Each body is therefore well formed only after it passes through Envelope, which
 * declares all four on its root. A test calls Envelope with one of these constants, or with a body
 * of its own, and hands the result to the parser. Inline definitions let every test file include
 * this header without duplicate symbols.
 */
#pragma once
// Canned device-service replies, written as the ONVIF documents show them (prefixes env, tds,
// tt), one per operation, for the reply readers and the device service's loopback tests.

#include <string>

namespace vx::test::onvif_replies {

// Concatenates an XML declaration, the Envelope and Body opening tags, the body unchanged, and the
// closing tags. The body is neither escaped nor checked, so malformed input yields malformed
// output.
inline std::string Envelope(const std::string& body)
{
    return R"(<?xml version="1.0" encoding="UTF-8"?>
<env:Envelope xmlns:env="http://www.w3.org/2003/05/soap-envelope" xmlns:tds="http://www.onvif.org/ver10/device/wsdl"
  xmlns:tt="http://www.onvif.org/ver10/schema" xmlns:ter="http://www.onvif.org/ver10/error">
<env:Body>)" + body + "</env:Body></env:Envelope>";
}

// The UTC and local times differ by two hours, consistent with the daylight-saving TZ rule and
// DaylightSavings true. Minute 5 and second 9 are written without leading zeros.
inline const char* SystemDateAndTime = R"(<tds:GetSystemDateAndTimeResponse><tds:SystemDateAndTime>
  <tt:DateTimeType>NTP</tt:DateTimeType><tt:DaylightSavings>true</tt:DaylightSavings>
  <tt:TimeZone><tt:TZ>CET-1CEST,M3.5.0,M10.5.0/3</tt:TZ></tt:TimeZone>
  <tt:UTCDateTime><tt:Time><tt:Hour>11</tt:Hour><tt:Minute>5</tt:Minute><tt:Second>9</tt:Second></tt:Time>
    <tt:Date><tt:Year>2031</tt:Year><tt:Month>7</tt:Month><tt:Day>4</tt:Day></tt:Date></tt:UTCDateTime>
  <tt:LocalDateTime><tt:Time><tt:Hour>13</tt:Hour><tt:Minute>5</tt:Minute><tt:Second>9</tt:Second></tt:Time>
    <tt:Date><tt:Year>2031</tt:Year><tt:Month>7</tt:Month><tt:Day>4</tt:Day></tt:Date></tt:LocalDateTime>
</tds:SystemDateAndTime></tds:GetSystemDateAndTimeResponse>)";

// Lists two SupportedVersions entries, and carries System flags both as direct elements and under
// Extension. Analytics, Events, Imaging and Media give only their XAddr.
inline const char* Capabilities = R"(<tds:GetCapabilitiesResponse><tds:Capabilities>
  <tt:Analytics><tt:XAddr>http://127.0.0.1:8080/onvif/analytics</tt:XAddr></tt:Analytics>
  <tt:Device><tt:XAddr>http://127.0.0.1:8080/onvif/device_service</tt:XAddr>
    <tt:Network><tt:IPFilter>false</tt:IPFilter><tt:ZeroConfiguration>false</tt:ZeroConfiguration></tt:Network>
    <tt:System><tt:DiscoveryResolve>false</tt:DiscoveryResolve><tt:DiscoveryBye>true</tt:DiscoveryBye>
      <tt:RemoteDiscovery>true</tt:RemoteDiscovery><tt:SystemBackup>false</tt:SystemBackup>
      <tt:SystemLogging>true</tt:SystemLogging><tt:FirmwareUpgrade>false</tt:FirmwareUpgrade>
      <tt:SupportedVersions><tt:Major>2</tt:Major><tt:Minor>60</tt:Minor></tt:SupportedVersions>
      <tt:SupportedVersions><tt:Major>2</tt:Major><tt:Minor>40</tt:Minor></tt:SupportedVersions>
      <tt:Extension><tt:HttpFirmwareUpgrade>true</tt:HttpFirmwareUpgrade><tt:HttpSystemBackup>false</tt:HttpSystemBackup>
      </tt:Extension></tt:System></tt:Device>
  <tt:Events><tt:XAddr>http://127.0.0.1:8080/onvif/events</tt:XAddr></tt:Events>
  <tt:Imaging><tt:XAddr>http://127.0.0.1:8080/onvif/imaging</tt:XAddr></tt:Imaging>
  <tt:Media><tt:XAddr>http://127.0.0.1:8080/onvif/media</tt:XAddr></tt:Media>
</tds:Capabilities></tds:GetCapabilitiesResponse>)";

// Holds four services, each named by its Namespace text. The media and Media2 entries differ in
// namespace version, address path and version numbers. Only the device entry carries Capabilities;
// there the flags are attributes of a nested Capabilities element, not child elements as in the
// Capabilities reply.
inline const char* Services = R"(<tds:GetServicesResponse>
  <tds:Service><tds:Namespace>http://www.onvif.org/ver10/device/wsdl</tds:Namespace>
    <tds:XAddr>http://127.0.0.1:8080/onvif/device_service</tds:XAddr>
    <tds:Capabilities><tds:Capabilities><tds:Network NTP="1"/>
      <tds:System DiscoveryBye="true" HttpFirmwareUpgrade="true" HttpSystemBackup="false"/></tds:Capabilities>
    </tds:Capabilities>
    <tds:Version><tt:Major>2</tt:Major><tt:Minor>60</tt:Minor></tds:Version></tds:Service>
  <tds:Service><tds:Namespace>http://www.onvif.org/ver10/media/wsdl</tds:Namespace>
    <tds:XAddr>http://127.0.0.1:8080/onvif/media_service</tds:XAddr>
    <tds:Version><tt:Major>2</tt:Major><tt:Minor>60</tt:Minor></tds:Version></tds:Service>
  <tds:Service><tds:Namespace>http://www.onvif.org/ver20/media/wsdl</tds:Namespace>
    <tds:XAddr>http://127.0.0.1:8080/onvif/media2_service</tds:XAddr>
    <tds:Version><tt:Major>2</tt:Major><tt:Minor>40</tt:Minor></tds:Version></tds:Service>
  <tds:Service><tds:Namespace>http://www.onvif.org/ver10/events/wsdl</tds:Namespace>
    <tds:XAddr>http://127.0.0.1:8080/onvif/event_service</tds:XAddr>
    <tds:Version><tt:Major>2</tt:Major><tt:Minor>10</tt:Minor></tds:Version></tds:Service>
</tds:GetServicesResponse>)";

// The Model text contains &amp;, so a reader must return it as a single ampersand. HardwareId is
// numeric text.
inline const char* DeviceInformation = R"(<tds:GetDeviceInformationResponse>
  <tds:Manufacturer>Lumetra</tds:Manufacturer><tds:Model>LX-420 &amp; Dome</tds:Model>
  <tds:FirmwareVersion>V5.2.1 build 230101</tds:FirmwareVersion><tds:SerialNumber>LX4200012345</tds:SerialNumber>
  <tds:HardwareId>88</tds:HardwareId></tds:GetDeviceInformationResponse>)";

// Two interfaces cover both address sources. The first is enabled, with a manual and a link-local
// address and DHCP false. The second is disabled at interface level while its IPv4 block is
// enabled, with its address from DHCP. Only the first gives an MTU.
inline const char* NetworkInterfaces = R"(<tds:GetNetworkInterfacesResponse>
  <tds:NetworkInterfaces token="eth0"><tt:Enabled>true</tt:Enabled>
    <tt:Info><tt:Name>eth0</tt:Name><tt:HwAddress>00:1a:2b:3c:4d:5e</tt:HwAddress><tt:MTU>1500</tt:MTU></tt:Info>
    <tt:IPv4><tt:Enabled>true</tt:Enabled><tt:Config>
      <tt:Manual><tt:Address>192.168.1.64</tt:Address><tt:PrefixLength>24</tt:PrefixLength></tt:Manual>
      <tt:LinkLocal><tt:Address>169.254.3.4</tt:Address><tt:PrefixLength>16</tt:PrefixLength></tt:LinkLocal>
      <tt:DHCP>false</tt:DHCP></tt:Config></tt:IPv4></tds:NetworkInterfaces>
  <tds:NetworkInterfaces token="wlan0"><tt:Enabled>false</tt:Enabled>
    <tt:Info><tt:Name>wlan0</tt:Name><tt:HwAddress>00:1a:2b:3c:4d:5f</tt:HwAddress></tt:Info>
    <tt:IPv4><tt:Enabled>true</tt:Enabled><tt:Config>
      <tt:FromDHCP><tt:Address>10.0.0.17</tt:Address><tt:PrefixLength>8</tt:PrefixLength></tt:FromDHCP>
      <tt:DHCP>true</tt:DHCP></tt:Config></tt:IPv4></tds:NetworkInterfaces>
</tds:GetNetworkInterfacesResponse>)";

// Both an IPv4 and an IPv6 gateway appear in one reply.
inline const char* NetworkDefaultGateway = R"(<tds:GetNetworkDefaultGatewayResponse><tds:NetworkGateway>
  <tt:IPv4Address>192.168.1.1</tt:IPv4Address><tt:IPv6Address>fe80::1</tt:IPv6Address>
</tds:NetworkGateway></tds:GetNetworkDefaultGatewayResponse>)";

// RebootNeeded true is the only content of this set reply.
inline const char* SetNetworkInterfaces =
    "<tds:SetNetworkInterfacesResponse><tds:RebootNeeded>true</tds:RebootNeeded></tds:SetNetworkInterfacesResponse>";
// These acknowledgements are a bare response element with no children.
inline const char* SetNetworkDefaultGateway = "<tds:SetNetworkDefaultGatewayResponse/>";
inline const char* SetSystemDateAndTime = "<tds:SetSystemDateAndTimeResponse/>";
inline const char* SetSystemFactoryDefault = "<tds:SetSystemFactoryDefaultResponse/>";
// The reboot reply carries a free-text message.
inline const char* SystemReboot =
    "<tds:SystemRebootResponse><tds:Message>Rebooting in 30 seconds</tds:Message></tds:SystemRebootResponse>";
// Both delays are xs:duration text: PT2S is 2 seconds, and PT2M30S is 2×60+30 = 150 seconds.
inline const char* StartFirmwareUpgrade = R"(<tds:StartFirmwareUpgradeResponse>
  <tds:UploadUri>http://127.0.0.1:8080/onvif/firmware_upload</tds:UploadUri>
  <tds:UploadDelay>PT2S</tds:UploadDelay><tds:ExpectedDownTime>PT2M30S</tds:ExpectedDownTime>
</tds:StartFirmwareUpgradeResponse>)";

// A Fault body, not a full envelope: code env:Sender with the one subcode ter:NotAuthorized, whose
// ter prefix resolves through Envelope's declaration.
inline const char* NotAuthorizedFault = R"(<env:Fault><env:Code><env:Value>env:Sender</env:Value>
  <env:Subcode><env:Value>ter:NotAuthorized</env:Value></env:Subcode></env:Code>
  <env:Reason><env:Text xml:lang="en">Sender not Authorized</env:Text></env:Reason></env:Fault>)";

} // namespace vx::test::onvif_replies

#pragma once
// The namespace URIs this library reads and writes. Elements are always matched by namespace
// URI and local name, never by the prefix a device happens to use.

namespace vx::onvif::ns {

inline constexpr const char* Soap = "http://www.w3.org/2003/05/soap-envelope";
inline constexpr const char* Device = "http://www.onvif.org/ver10/device/wsdl";
inline constexpr const char* Schema = "http://www.onvif.org/ver10/schema";
inline constexpr const char* Error = "http://www.onvif.org/ver10/error";
inline constexpr const char* Media = "http://www.onvif.org/ver10/media/wsdl";
inline constexpr const char* Media2 = "http://www.onvif.org/ver20/media/wsdl";
inline constexpr const char* Network = "http://www.onvif.org/ver10/network/wsdl";
inline constexpr const char* Security =
    "http://docs.oasis-open.org/wss/2004/01/oasis-200401-wss-wssecurity-secext-1.0.xsd";
inline constexpr const char* SecurityUtility =
    "http://docs.oasis-open.org/wss/2004/01/oasis-200401-wss-wssecurity-utility-1.0.xsd";
inline constexpr const char* PasswordDigestType =
    "http://docs.oasis-open.org/wss/2004/01/oasis-200401-wss-username-token-profile-1.0#PasswordDigest";
inline constexpr const char* Base64EncodingType =
    "http://docs.oasis-open.org/wss/2004/01/oasis-200401-wss-soap-message-security-1.0#Base64Binary";
inline constexpr const char* Addressing = "http://schemas.xmlsoap.org/ws/2004/08/addressing";
inline constexpr const char* Discovery = "http://schemas.xmlsoap.org/ws/2005/04/discovery";
inline constexpr const char* Xml = "http://www.w3.org/XML/1998/namespace";
// The element in which our cameras announce their longest overlay text (tt:TextOption/tt:Extension).
inline constexpr const char* OsdTextLength = "urn:vexmund:camsim:osd";

} // namespace vx::onvif::ns

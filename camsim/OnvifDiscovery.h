#pragma once
// WS-Discovery (2005/04, over SOAP 1.2 with WS-Addressing 2004/08) as the cameras' ONVIF face
// answers it: reading a Probe and writing one ProbeMatches message per camera.

#include "camsim/Fleet.h"

#include <string>
#include <string_view>
#include <vector>

namespace vx::camsim {

inline constexpr const char* DiscoveryNamespace = "http://schemas.xmlsoap.org/ws/2005/04/discovery";
inline constexpr const char* AddressingNamespace = "http://schemas.xmlsoap.org/ws/2004/08/addressing";
inline constexpr const char* NetworkWsdlNamespace = "http://www.onvif.org/ver10/network/wsdl";
inline constexpr const char* DeviceWsdlNamespace = "http://www.onvif.org/ver10/device/wsdl";

struct Probe {
    std::string messageId;
    std::vector<std::pair<std::string, std::string>> types; // namespace, local name
    std::vector<std::string> scopes;
};

// False when the datagram is not a 2005/04 Probe (or is too large, or too deep).
bool ParseProbe(std::string_view datagram, Probe& probe);
// True when a camera (a dn:NetworkVideoTransmitter and a tds:Device with these scopes) matches:
// every type it names is one of those two and every scope it names is a prefix, by whole path
// segments, of one of the camera's scopes (RFC 3986 matching).
bool ProbeMatchesCamera(const Probe& probe, const std::vector<std::string>& cameraScopes);

// The camera's endpoint reference: "urn:uuid:" and a UUID whose node is its MAC address, so
// it stays the same from run to run and differs between cameras.
std::string EndpointReference(const std::string& mac);
// onvif://www.onvif.org/type/..., /name/<title or serial>, /hardware/<platform>, /location/lab
// (UTF-8, percent-encoded).
std::vector<std::string> CameraScopes(const CameraSpec& camera);
// A fresh "urn:uuid:..." (random, version 4).
std::string RandomMessageId();

// One ProbeMatches message with one ProbeMatch for the camera.
std::string ProbeMatchesMessage(const std::string& relatesTo, const std::string& endpoint,
                                const std::vector<std::string>& scopes, const std::string& xaddr);

} // namespace vx::camsim

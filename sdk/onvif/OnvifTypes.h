#pragma once
// What the device-management calls read and write, in plain structs.

#include "sdk/onvif/UtcTime.h"

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace vx::onvif {

// GetSystemDateAndTime.
struct SystemDateTime {
    std::string dateTimeType;  // "Manual" or "NTP"
    bool daylightSavings = false;
    std::string timeZone;      // POSIX TZ text, empty when the device gives none
    std::optional<UtcDateTime> utc;
    std::optional<UtcDateTime> local;
};

// GetCapabilities (Category All): the service addresses and the system capabilities.
struct Capabilities {
    std::string deviceXAddr;
    std::string mediaXAddr;
    std::string eventsXAddr;
    std::string imagingXAddr;
    std::string ptzXAddr;
    bool firmwareUpgrade = false;     // System/FirmwareUpgrade (the MTOM upgrade)
    bool httpFirmwareUpgrade = false; // System/Extension/HttpFirmwareUpgrade
    bool systemBackup = false;
    bool systemLogging = false;
    bool discoveryResolve = false;
    bool remoteDiscovery = false;
    std::vector<std::string> supportedVersions; // "2.60", ...
};

// One entry of GetServices.
struct ServiceEntry {
    std::string ns;
    std::string xaddr;
    int versionMajor = 0;
    int versionMinor = 0;
};

// GetServices (IncludeCapability true): every entry and the addresses this tool uses.
struct ServiceDirectory {
    std::vector<ServiceEntry> services;
    std::string deviceXAddr;
    std::string mediaXAddr;
    std::string media2XAddr;
    bool httpFirmwareUpgrade = false; // the device service's System capabilities
};

// GetDeviceInformation.
struct DeviceInformation {
    std::string manufacturer;
    std::string model;
    std::string firmwareVersion;
    std::string serialNumber;
    std::string hardwareId;
};

struct Ipv4Address {
    std::string address; // dotted
    int prefixLength = 0;
    bool operator==(const Ipv4Address&) const = default;
};

// One entry of GetNetworkInterfaces.
struct NetworkInterface {
    std::string token;
    bool enabled = false;
    std::string name;
    std::string hwAddress; // MAC as the device writes it
    int mtu = 0;
    bool ipv4Enabled = false;
    bool dhcp = false;
    std::vector<Ipv4Address> manual;
    std::optional<Ipv4Address> linkLocal;
    std::optional<Ipv4Address> fromDhcp;
};

// GetNetworkDefaultGateway.
struct NetworkGateway {
    std::vector<std::string> ipv4;
    std::vector<std::string> ipv6;
};

enum class FactoryDefault { Soft, Hard };

// StartFirmwareUpgrade: where to POST the file, how long to wait before the upload and how
// long the device is expected to be away after it.
struct FirmwareUpgradeTicket {
    std::string uploadUri;
    std::chrono::seconds uploadDelay{0};
    std::chrono::seconds expectedDownTime{0};
};

} // namespace vx::onvif

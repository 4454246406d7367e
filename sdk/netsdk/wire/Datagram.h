#pragma once
// The discovery datagrams (docs/protocol.md): a search probe and each camera's answer, and
// the address change addressed by serial number and MAC with its answer. One UDP datagram
// holds exactly one message: a 16-byte header and the payload, nothing after it.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace vx::netsdk::wire {

constexpr uint32_t DatagramMagic = 0x31445856; // "VXD1"
constexpr size_t DatagramHeaderSize = 16;
constexpr size_t MaxDatagramSize = 1400;
constexpr uint16_t DefaultDiscoveryPort = 37810;

enum class DatagramType : uint16_t {
    Probe = 1,
    ProbeAnswer = 2,
    Modify = 3,
    ModifyAnswer = 4,
};

constexpr size_t MaxSerialBytes = 31;
constexpr size_t MaxDeviceTypeBytes = 35;
constexpr size_t MaxMacBytes = 31;
constexpr size_t MaxAddressBytes = 15;
constexpr size_t MaxCloudIdBytes = 31;

// What a camera tells about itself; the SDK turns it into a SearchRecord.
struct DeviceDescription {
    std::string serialNumber;
    std::string deviceType;
    std::string macAddress;
    std::string ipAddress; // dotted IPv4, checked
    std::string subnetMask;
    std::string gateway;
    std::string cloudId;
    uint32_t port = 0;
    int32_t playValue = 0;
    uint8_t allNetMarker = 0;
    uint8_t allNetEnabled = 0;
};

struct Probe {
    uint32_t localAddress = 0; // adapter address the search is bound to (host order), 0 = all
};

struct ProbeAnswer {
    uint32_t localAddress = 0; // the probe's local address, echoed
    DeviceDescription device;
};

struct Modify {
    uint32_t localAddress = 0;
    std::string serialNumber;
    std::string macAddress;
    std::string ipAddress;
    std::string subnetMask;
    std::string gateway;
    uint8_t allNetEnabled = 0;
};

enum class ModifyStatus : uint32_t {
    Applied = 0,
    InvalidValues = 1, // an address, mask or gateway the camera cannot take
    NotSupported = 2,  // all-network mode asked of a camera without it
};

struct ModifyAnswer {
    ModifyStatus status = ModifyStatus::Applied;
    std::string serialNumber;
    std::string macAddress;
};

struct DatagramHeader {
    DatagramType type = DatagramType::Probe;
    uint32_t transaction = 0;
};

std::vector<uint8_t> EncodeDatagram(uint32_t transaction, const Probe& m);
std::vector<uint8_t> EncodeDatagram(uint32_t transaction, const ProbeAnswer& m);
std::vector<uint8_t> EncodeDatagram(uint32_t transaction, const Modify& m);
std::vector<uint8_t> EncodeDatagram(uint32_t transaction, const ModifyAnswer& m);

// Checks the header and returns the payload; false for anything but one whole message.
bool DecodeDatagramHeader(std::span<const uint8_t> datagram, DatagramHeader& header,
                          std::span<const uint8_t>& payload);
bool Decode(std::span<const uint8_t> payload, Probe& m);
bool Decode(std::span<const uint8_t> payload, ProbeAnswer& m);
bool Decode(std::span<const uint8_t> payload, Modify& m);
bool Decode(std::span<const uint8_t> payload, ModifyAnswer& m);

} // namespace vx::netsdk::wire

#pragma once
// Reading an address change or an all-network switch back from a search: which answer is the
// camera the change went to, and which attribute of its answer differs from what was sent. A
// camera's answer is its own when both its serial number and its MAC address are those of the
// record (a second device with a copied serial number is not taken for it).
//
// Pure functions; any thread.

#include "device/DeviceRecord.h"

#include <string>
#include <string_view>

namespace vx::batch {

// The attribute names a read-back failure reports, in the order they are compared.
namespace attributes {
inline constexpr std::string_view Address = "IPAddress";
inline constexpr std::string_view Mask = "Netmask";
inline constexpr std::string_view Gateway = "Gateway";
inline constexpr std::string_view AllNetwork = "AllNetConnectEnable";
} // namespace attributes

// The network fields an address change sent to a camera.
struct SentNetwork {
    std::string serial;
    std::string mac;
    std::string address;
    std::string mask;
    std::string gateway;
};

// What the record holds now (taken right after the record was given the fields to send).
SentNetwork SentNetworkOf(const DeviceRecord& record);

// The answer comes from the camera with this serial number and MAC address (the MAC compared
// without regard to case or to "-" against ":"; a record without a MAC matches by serial).
bool AnswerIsFrom(const SearchRecord& answer, std::string_view serial, std::string_view mac);

// The same MAC, written either way; false when either is empty.
bool SameMac(std::string_view a, std::string_view b);

// The first of IPAddress, Netmask, Gateway whose answered value is not the one sent (two
// addresses are equal when they name the same IPv4 address); empty when all three are.
std::string_view FirstNetworkDifference(const SentNetwork& sent, const SearchRecord& answer);

} // namespace vx::batch

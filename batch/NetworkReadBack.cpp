/*
 * Compares a search answer with the network fields sent to a camera. SentNetworkOf takes a
 * snapshot of the record, AnswerIsFrom picks the answer that belongs to that camera, and
 * FirstNetworkDifference names the first attribute that did not take.
 */
#include "batch/NetworkReadBack.h"

#include "platform/CodePage.h"
#include "platform/HexDigits.h"
#include "platform/NetGuard.h"

#include <cctype>
#include <cstdint>

namespace vx::batch {
namespace {

bool SameAddress(std::string_view sent, std::string_view answered)
{
    // When both sides parse as IPv4 they are compared as numbers, so two spellings of one address
    // are equal. Otherwise only identical texts match, so an unparsable address equals only the
    // same text.
    uint32_t a = 0, b = 0;
    if (vx::platform::ParseIpv4(sent, a) && vx::platform::ParseIpv4(answered, b))
        return a == b;
    return sent == answered;
}

} // namespace

SentNetwork SentNetworkOf(const DeviceRecord& record)
{
    return SentNetwork{RecordText(record, record.serialNumber), RecordText(record, record.macAddress),
                       RecordText(record, record.ipAddress), RecordText(record, record.subnetMask),
                       RecordText(record, record.gateway)};
}

bool SameMac(std::string_view a, std::string_view b)
{
    const std::string digits = vx::platform::LowerHexDigits(a);
    // An empty digit string never matches, so two MAC-less texts are not taken for the same
    // device.
    return !digits.empty() && digits == vx::platform::LowerHexDigits(b);
}

bool AnswerIsFrom(const SearchRecord& answer, std::string_view serial, std::string_view mac)
{
    if (vx::platform::FieldText(answer.serialNumber) != serial)
        return false;
    const std::string expected = vx::platform::LowerHexDigits(mac);
    // If the record holds no MAC, the serial number alone decides.
    return expected.empty() || vx::platform::LowerHexDigits(vx::platform::FieldText(answer.macAddress)) == expected;
}

std::string_view FirstNetworkDifference(const SentNetwork& sent, const SearchRecord& answer)
{
    // Only the first mismatch is returned, checked as address, then mask, then gateway.
    if (!SameAddress(sent.address, vx::platform::FieldText(answer.ipAddress)))
        return attributes::Address;
    if (!SameAddress(sent.mask, vx::platform::FieldText(answer.subnetMask)))
        return attributes::Mask;
    if (!SameAddress(sent.gateway, vx::platform::FieldText(answer.gateway)))
        return attributes::Gateway;
    return {};
}

} // namespace vx::batch

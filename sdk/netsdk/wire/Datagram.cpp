/*
 * Builds and checks the discovery datagrams. Each EncodeDatagram overload writes its message's
 * fields into a payload with ByteWriter, then withHeader puts the 16-byte header in front. On
 * receipt, DecodeDatagramHeader validates the header and returns the payload span, and the caller
 * picks the Decode overload by header.type. Each Decode reads fields in the same order the encoder
 * wrote them, then adds range and text checks.
 */
#include "sdk/netsdk/wire/Datagram.h"

#include "platform/NetGuard.h"
#include "sdk/netsdk/wire/ByteIo.h"

namespace vx::netsdk::wire {
namespace {

bool printable(const std::string& text)
{
    // Rejects control bytes below 0x20 and DEL. Bytes 0x80 and above pass, so UTF-8 text is
    // allowed, and an empty text counts as printable.
    for (unsigned char c : text)
        if (c < 0x20 || c == 0x7F)
            return false;
    return true;
}

bool dottedAddress(const std::string& text)
{
    uint32_t ignored = 0;
    return vx::platform::ParseIpv4(text, ignored);
}

// Header layout: magic (4), type (2), flags always 0 (2), transaction (4), payload length (4).
// That is 16 bytes in all, which DecodeDatagramHeader checks field by field.
std::vector<uint8_t> withHeader(DatagramType type, uint32_t transaction, const std::vector<uint8_t>& payload)
{
    std::vector<uint8_t> out;
    ByteWriter w(out);
    w.u32(DatagramMagic);
    w.u16(static_cast<uint16_t>(type));
    w.u16(0);
    w.u32(transaction);
    w.u32(static_cast<uint32_t>(payload.size()));
    w.bytes(payload);
    return out;
}

// The field order here is the wire format and must match readDevice exactly.
void writeDevice(ByteWriter& w, const DeviceDescription& d)
{
    w.shortText(d.serialNumber);
    w.shortText(d.deviceType);
    w.shortText(d.macAddress);
    w.shortText(d.ipAddress);
    w.shortText(d.subnetMask);
    w.shortText(d.gateway);
    w.shortText(d.cloudId);
    w.u32(d.port);
    w.u32(static_cast<uint32_t>(d.playValue));
    w.u8(d.allNetMarker);
    w.u8(d.allNetEnabled);
}

void readDevice(ByteReader& r, DeviceDescription& d)
{
    // Each text has its own limit. An overlong text fails the reader, and the caller's finished()
    // check then rejects the whole answer.
    d.serialNumber = r.shortText(MaxSerialBytes);
    d.deviceType = r.shortText(MaxDeviceTypeBytes);
    d.macAddress = r.shortText(MaxMacBytes);
    d.ipAddress = r.shortText(MaxAddressBytes);
    d.subnetMask = r.shortText(MaxAddressBytes);
    d.gateway = r.shortText(MaxAddressBytes);
    d.cloudId = r.shortText(MaxCloudIdBytes);
    d.port = r.u32();
    d.playValue = static_cast<int32_t>(r.u32());
    d.allNetMarker = r.u8();
    d.allNetEnabled = r.u8();
}

bool deviceValid(const DeviceDescription& d)
{
    // Serial, device type and cloud id are only length-bounded here. The port travels as 32 bits,
    // so values above 65535 are rejected.
    return printable(d.macAddress) && dottedAddress(d.ipAddress) && dottedAddress(d.subnetMask) &&
           dottedAddress(d.gateway) && d.port <= 0xFFFF;
}

} // namespace

std::vector<uint8_t> EncodeDatagram(uint32_t transaction, const Probe& m)
{
    std::vector<uint8_t> payload;
    ByteWriter w(payload);
    w.u32(m.localAddress);
    // Reserved word, written as 0; Decode rejects a probe whose reserved word is not 0.
    w.u32(0);
    return withHeader(DatagramType::Probe, transaction, payload);
}

std::vector<uint8_t> EncodeDatagram(uint32_t transaction, const ProbeAnswer& m)
{
    std::vector<uint8_t> payload;
    ByteWriter w(payload);
    w.u32(m.localAddress);
    writeDevice(w, m.device);
    return withHeader(DatagramType::ProbeAnswer, transaction, payload);
}

std::vector<uint8_t> EncodeDatagram(uint32_t transaction, const Modify& m)
{
    std::vector<uint8_t> payload;
    ByteWriter w(payload);
    w.u32(m.localAddress);
    w.shortText(m.serialNumber);
    w.shortText(m.macAddress);
    w.shortText(m.ipAddress);
    w.shortText(m.subnetMask);
    w.shortText(m.gateway);
    w.u8(m.allNetEnabled);
    return withHeader(DatagramType::Modify, transaction, payload);
}

std::vector<uint8_t> EncodeDatagram(uint32_t transaction, const ModifyAnswer& m)
{
    std::vector<uint8_t> payload;
    ByteWriter w(payload);
    w.u32(static_cast<uint32_t>(m.status));
    w.shortText(m.serialNumber);
    w.shortText(m.macAddress);
    return withHeader(DatagramType::ModifyAnswer, transaction, payload);
}

bool DecodeDatagramHeader(std::span<const uint8_t> datagram, DatagramHeader& header,
                          std::span<const uint8_t>& payload)
{
    // Size is checked first, so a datagram shorter than the header, or longer than 1400 bytes, is
    // dropped without parsing.
    if (datagram.size() < DatagramHeaderSize || datagram.size() > MaxDatagramSize)
        return false;
    ByteReader r(datagram.first(DatagramHeaderSize));
    const uint32_t magic = r.u32();
    const uint16_t type = r.u16();
    const uint16_t flags = r.u16();
    header.transaction = r.u32();
    const uint32_t length = r.u32();
    // The length field must equal the bytes after the header exactly. For example, a 20-byte
    // datagram needs length 4, and any trailing data makes it fail.
    if (!r.finished() || magic != DatagramMagic || flags != 0 || length != datagram.size() - DatagramHeaderSize)
        return false;
    // Only types 1 to 4 are accepted, so the cast below always yields a named DatagramType.
    if (type < static_cast<uint16_t>(DatagramType::Probe) || type > static_cast<uint16_t>(DatagramType::ModifyAnswer))
        return false;
    header.type = static_cast<DatagramType>(type);
    payload = datagram.subspan(DatagramHeaderSize);
    return true;
}

bool Decode(std::span<const uint8_t> payload, Probe& m)
{
    ByteReader r(payload);
    m.localAddress = r.u32();
    const uint32_t reserved = r.u32();
    return r.finished() && reserved == 0;
}

bool Decode(std::span<const uint8_t> payload, ProbeAnswer& m)
{
    ByteReader r(payload);
    m.localAddress = r.u32();
    readDevice(r, m.device);
    return r.finished() && deviceValid(m.device);
}

bool Decode(std::span<const uint8_t> payload, Modify& m)
{
    ByteReader r(payload);
    m.localAddress = r.u32();
    m.serialNumber = r.shortText(MaxSerialBytes);
    m.macAddress = r.shortText(MaxMacBytes);
    m.ipAddress = r.shortText(MaxAddressBytes);
    m.subnetMask = r.shortText(MaxAddressBytes);
    m.gateway = r.shortText(MaxAddressBytes);
    m.allNetEnabled = r.u8();
    // Address texts are checked by the camera, which answers InvalidValues for bad ones.
    return r.finished() && printable(m.macAddress) && printable(m.ipAddress) && printable(m.subnetMask) &&
           printable(m.gateway);
}

bool Decode(std::span<const uint8_t> payload, ModifyAnswer& m)
{
    ByteReader r(payload);
    const uint32_t status = r.u32();
    m.serialNumber = r.shortText(MaxSerialBytes);
    m.macAddress = r.shortText(MaxMacBytes);
    // Status is validated before the cast; a value above NotSupported (2) rejects the answer.
    if (!r.finished() || status > static_cast<uint32_t>(ModifyStatus::NotSupported))
        return false;
    m.status = static_cast<ModifyStatus>(status);
    return true;
}

} // namespace vx::netsdk::wire

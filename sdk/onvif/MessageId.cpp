/*
 * Builds a WS-Addressing message ID from 16 random bytes, setting the version and variant bits in
 * bytes 6 and 8 and printing all 16 as lowercase hex in the 8-4-4-4-12 layout after "urn:uuid:".
 */
#include "sdk/onvif/MessageId.h"

#include "sdk/onvif/OnvifCrypto.h"

#include <cstdio>

namespace vx::onvif {

std::string NewMessageId()
{
    std::string bytes;
    if (!RandomBytes(16, bytes))
        return {};
    auto byte = [&bytes](size_t i) { return static_cast<unsigned>(static_cast<unsigned char>(bytes[i])); };
    bytes[6] = static_cast<char>((byte(6) & 0x0f) | 0x40); // version 4
    bytes[8] = static_cast<char>((byte(8) & 0x3f) | 0x80); // RFC 4122 variant
    // The text is 45 characters plus the terminator, so 64 never truncates it.
    char text[64];
    std::snprintf(text, sizeof text,
                  "urn:uuid:%02x%02x%02x%02x-%02x%02x-%02x%02x-%02x%02x-%02x%02x%02x%02x%02x%02x", byte(0), byte(1),
                  byte(2), byte(3), byte(4), byte(5), byte(6), byte(7), byte(8), byte(9), byte(10), byte(11),
                  byte(12), byte(13), byte(14), byte(15));
    return text;
}

} // namespace vx::onvif

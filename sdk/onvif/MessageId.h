#pragma once
// WS-Addressing message identifiers: "urn:uuid:" and a random (version 4) UUID.

#include <string>

namespace vx::onvif {

// Empty when no random bytes were had.
std::string NewMessageId();

} // namespace vx::onvif

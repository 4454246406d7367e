#pragma once
// A device account: sent as a WS-UsernameToken in every SOAP request that needs one, and as
// HTTP Digest credentials when the device's web server asks for them.

#include <string>

namespace vx::onvif {

struct Credentials {
    std::string user;
    std::string password;
    bool empty() const { return user.empty(); }
};

} // namespace vx::onvif

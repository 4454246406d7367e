#pragma once
// The small web page each simulated camera serves, as a real camera serves its own: the
// camera's state as HTML. Texts arrive in GBK (as the camera keeps them) and are shown as
// UTF-8; every value is escaped, so a title such as "<b>" is text, never markup.

#include <string>
#include <vector>

namespace vx::camsim {

struct CameraPageState {
    std::string serial;   // GBK
    std::string type;     // GBK
    std::string ip;
    std::string mac;
    std::string firmware;
    std::string clock;    // "YYYYMMDD hh:mm:ss"
    std::string title;    // GBK
    bool online = true;
};

// The path of a camera's page: "/camera/" and its address.
std::string CameraPagePath(const std::string& ip);
std::string CameraPageHtml(const CameraPageState& camera);
// "/": one link per camera.
std::string CameraIndexHtml(const std::vector<CameraPageState>& cameras);
std::string EscapeHtml(const std::string& utf8);

} // namespace vx::camsim

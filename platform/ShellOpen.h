#pragma once
// Opens a URL in the user's browser. Under the loopback guard only URLs whose host is a
// loopback address are opened; others are refused (false), since the browser would
// otherwise send packets outside 127.0.0.0/8.

#include <QString>

namespace vx::platform {

bool OpenUrl(const QString& url);

} // namespace vx::platform

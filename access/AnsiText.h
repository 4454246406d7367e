#pragma once
// Conversions between the SDK's texts (system code page) and the user interface's QString.

#include "platform/CodePage.h"

#include <QString>

#include <string>
#include <string_view>

namespace vx::access {

inline QString FromAnsi(std::string_view text)
{
    return QString::fromStdU16String(vx::platform::AnsiToWide(text));
}

inline std::string ToAnsi(const QString& text)
{
    return vx::platform::WideToAnsi(text.toStdU16String());
}

} // namespace vx::access

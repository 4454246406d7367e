/*
 * Makes text safe to print by escaping control characters one byte at a time, leaving the rest of
 * the UTF-8 text as it is. The QString overload converts to UTF-8 and passes the result to the
 * byte version.
 */
#include "cli/PrintableText.h"

#include <cstdio>

namespace vx::cli {
namespace {

void AppendEscape(std::string& out, const char* format, unsigned value)
{
    char escaped[8];
    std::snprintf(escaped, sizeof escaped, format, value);
    out += escaped;
}

} // namespace

std::string PrintableText(std::string_view utf8)
{
    std::string out;
    out.reserve(utf8.size());
    for (size_t i = 0; i < utf8.size(); ++i) {
        const auto c = static_cast<unsigned char>(utf8[i]);
        if (c == '\n')
            out += "\\n";
        else if (c == '\r')
            out += "\\r";
        else if (c == '\t')
            out += "\\t";
        else if (c < 0x20 || c == 0x7F)
            AppendEscape(out, "\\x%02x", c);
        else if (c == 0xC2 && i + 1 < utf8.size() && static_cast<unsigned char>(utf8[i + 1]) >= 0x80 &&
                 static_cast<unsigned char>(utf8[i + 1]) <= 0x9F)
            AppendEscape(out, "\\u%04x", static_cast<unsigned char>(utf8[++i]));
        else
            out += static_cast<char>(c);
    }
    return out;
}

std::string PrintableText(const QString& text)
{
    const QByteArray utf8 = text.toUtf8();
    return PrintableText(std::string_view(utf8.constData(), static_cast<size_t>(utf8.size())));
}

} // namespace vx::cli

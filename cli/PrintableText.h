#pragma once
// Every text the runner prints, and every field of a CSV record, goes through PrintableText.
// Texts come from cameras (serial numbers, versions, titles, and status texts that quote them)
// and from the command line; a control character in one would start a line that looks like
// the runner's own, move the cursor, or recolour the terminal of whoever reads the output.
//
// Each control character becomes a visible escape: "\n", "\r", "\t" by name, any other C0
// control and DEL as "\x1b" (two hex digits), a C1 control (U+0080..U+009F, which terminals
// take for escape sequences too) as "\u009b". Everything else, Chinese included, stays as it
// is, so ordinary texts print exactly as before. A backslash is not doubled: the output is for
// people; the JSON record keeps every text exactly.

#include <QString>

#include <string>
#include <string_view>

namespace vx::cli {

// `utf8` is UTF-8; so is the result (a byte that is not UTF-8 passes unchanged).
std::string PrintableText(std::string_view utf8);
std::string PrintableText(const QString& text);

} // namespace vx::cli

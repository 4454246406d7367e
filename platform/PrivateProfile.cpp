/*
 * Reads and writes INI files by loading every line, then scanning for a case-insensitive section
 * header and a key=value entry within that section. Reads return the first match and fall back to
 * the default when the path is not a regular file or the key is absent. Writes replace the matched
 * line or insert a new one. The whole file is then rewritten with CRLF endings through
 * AtomicFileWrite.
 */
#include "platform/PrivateProfile.h"

#include "platform/AtomicFileWrite.h"
#include "platform/TextFields.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <fstream>
#include <sstream>
#include <vector>

namespace vx::platform {
namespace {

// "[name]" → name; anything else → no section header.
bool sectionName(std::string_view line, std::string_view& name)
{
    line = TrimField(line);
    // The header must start with '[', and text after the first ']' is ignored, so "[Net] ;x" names
    // Net.
    if (line.size() < 2 || line.front() != '[')
        return false;
    const size_t close = line.find(']');
    if (close == std::string_view::npos)
        return false;
    name = TrimField(line.substr(1, close - 1));
    return true;
}

// "key=value" → key and value; lines without '=' are not entries.
bool entry(std::string_view line, std::string_view& key, std::string_view& value)
{
    const size_t eq = line.find('=');
    if (eq == std::string_view::npos)
        return false;
    key = TrimField(line.substr(0, eq));
    value = TrimField(line.substr(eq + 1));
    // Surrounding double quotes are removed, so a value written with quotes reads without them.
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
        value = value.substr(1, value.size() - 2);
    return true;
}

bool readLines(const std::string& path, std::vector<std::string>& lines)
{
    struct stat info {};
    // Folders, FIFOs and devices count as missing, so callers get their default.
    if (stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode))
        return false;
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    std::string line;
    while (std::getline(in, line))
        lines.push_back(line);
    return true;
}

bool findValue(const std::vector<std::string>& lines, std::string_view section, std::string_view key,
               std::string_view& value)
{
    bool inSection = false;
    for (const std::string& line : lines) {
        std::string_view name, k, v;
        if (sectionName(line, name)) {
            // A section name that appears twice is searched both times, and the first matching key
            // wins.
            inSection = EqualsNoCase(name, section);
        } else if (inSection && entry(line, k, v) && EqualsNoCase(k, key)) {
            value = v;
            return true;
        }
    }
    return false;
}

} // namespace

int GetPrivateProfileIntA(std::string_view section, std::string_view key, int defaultValue, const std::string& path)
{
    std::vector<std::string> lines;
    std::string_view value;
    if (!readLines(path, lines) || !findValue(lines, section, key, value))
        return defaultValue;
    size_t i = 0;
    bool negative = false;
    if (i < value.size() && value[i] == '-') {
        negative = true;
        ++i;
    }
    unsigned long long number = 0;
    // The number saturates at 0xFFFFFFFF, and reading stops at the first non-digit, so "12abc" is
    // 12 and "abc" is 0.
    for (; i < value.size() && value[i] >= '0' && value[i] <= '9'; ++i)
        number = std::min<unsigned long long>(number * 10 + static_cast<unsigned>(value[i] - '0'), 0xFFFFFFFFull);
    // The Windows call returns the value as an unsigned 32-bit number cast to int.
    const uint32_t bits = static_cast<uint32_t>(number);
    // Negation wraps in 32 bits: "-5" gives 0xFFFFFFFB, which is -5, and "4294967295" gives -1.
    return static_cast<int>(negative ? 0u - bits : bits);
}

bool GetPrivateProfileStringA(std::string_view section, std::string_view key, std::string_view defaultValue,
                              std::string& out, const std::string& path)
{
    std::vector<std::string> lines;
    std::string_view value;
    if (!readLines(path, lines) || !findValue(lines, section, key, value)) {
        out.assign(defaultValue);
        return false;
    }
    out.assign(value);
    return true;
}

bool IsReadOnlyFile(const std::string& path)
{
    struct stat info {};
    // A missing file is not read-only.
    return stat(path.c_str(), &info) == 0 && (info.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0;
}

bool WritePrivateProfileStringA(std::string_view section, std::string_view key, std::string_view value,
                                const std::string& path)
{
    struct stat info {};
    const bool exists = stat(path.c_str(), &info) == 0;
    // An existing folder or read-only file is refused before anything is read.
    if (exists && (!S_ISREG(info.st_mode) || IsReadOnlyFile(path)))
        return false;

    std::vector<std::string> lines;
    if (exists && !readLines(path, lines))
        return false;

    const std::string newEntry = std::string(key) + "=" + std::string(value);
    bool inSection = false;
    bool sectionFound = false;
    bool replaced = false;
    size_t insertAt = lines.size(); // after the last non-blank line of the section
    for (size_t i = 0; i < lines.size() && !replaced; ++i) {
        std::string_view name, k, v;
        if (sectionName(lines[i], name)) {
            // The section ends at the next header, so a later section of the same name is not
            // searched here.
            if (inSection)
                break;
            inSection = EqualsNoCase(name, section);
            if (inSection) {
                sectionFound = true;
                insertAt = i + 1;
            }
        } else if (inSection && entry(lines[i], k, v) && EqualsNoCase(k, key)) {
            // The whole line is rewritten, so the key takes the caller's spelling and any quotes
            // around the old value are lost.
            lines[i] = newEntry;
            replaced = true;
        } else if (inSection && !TrimField(lines[i]).empty()) {
            // Blank lines after the section's last entry stay after the inserted entry, keeping
            // the gap before the next header.
            insertAt = i + 1;
        }
    }
    if (!replaced && sectionFound) {
        lines.insert(lines.begin() + static_cast<long>(insertAt), newEntry);
    } else if (!replaced) {
        // A new section goes at the end of the file, which is also the case for a file being
        // created.
        lines.push_back("[" + std::string(section) + "]");
        lines.push_back(newEntry);
    }

    std::string text;
    for (const std::string& line : lines) {
        std::string_view content = line;
        // getline leaves the '\r' of a CRLF line, and it is dropped here so the ending is not
        // doubled.
        if (!content.empty() && content.back() == '\r')
            content.remove_suffix(1);
        text.append(content).append("\r\n");
    }
    return AtomicFileWrite(path, text).ok();
}

} // namespace vx::platform

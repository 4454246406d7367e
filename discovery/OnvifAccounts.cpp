/*
 * Reads the per-device credentials file into an ordered list of entries and picks an entry for a
 * device, either by a known serial number or MAC or by what its probe answer shows. Parse splits
 * the text into lines, skips blank and comment lines, and requires exactly three fields on every
 * other line. MacKey then decides whether the first field is a MAC or a serial number. Load reads
 * a bounded file and passes its text to Parse, putting the path in front of any error. find and
 * forProbe both scan the entries in file order and return a pointer into the first matching entry,
 * so that pointer lives as long as the OnvifAccounts object.
 */
#include "discovery/OnvifAccounts.h"

#include "discovery/OnvifSearch.h"
#include "platform/HexDigits.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <sstream>

namespace vx::discovery {
namespace {

// Longer lines are no credentials line; they are refused rather than read in part.
constexpr size_t MaxLineChars = 1024;
// Load reads one byte past this limit, so a file of exactly 4 MiB passes and anything longer is
// refused.
constexpr size_t MaxFileBytes = 4u << 20;

bool IsSeparator(char c) { return c == ',' || std::isspace(static_cast<unsigned char>(c)); }

// A run of separators counts as one, and leading or trailing ones give nothing, so "a,, b" yields
// two fields and no field is ever empty.
std::vector<std::string> Fields(std::string_view line)
{
    std::vector<std::string> fields;
    size_t at = 0;
    while (at < line.size()) {
        while (at < line.size() && IsSeparator(line[at]))
            ++at;
        const size_t from = at;
        while (at < line.size() && !IsSeparator(line[at]))
            ++at;
        if (at > from)
            fields.emplace_back(line.substr(from, at - from));
    }
    return fields;
}

// "00:1A:2B:00:00:11" or "00-1a-2b-00-00-11": its 12 digits in lower case.
std::optional<std::string> MacKey(std::string_view text)
{
    // It must be exactly 17 characters: six pairs of digits and five separators. The separator at
    // index 2 fixes which one the other four must be, so a key that mixes ':' and '-' is refused.
    if (text.size() != 17)
        return std::nullopt;
    const char separator = text[2];
    if (separator != ':' && separator != '-')
        return std::nullopt;
    std::string digits;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        // Indices 2, 5, 8, 11 and 14 are the separator positions, so "00-1A-2B-00-00-11" gives
        // "001a2b000011".
        if (i % 3 == 2) {
            if (c != separator)
                return std::nullopt;
        } else if (std::isxdigit(static_cast<unsigned char>(c))) {
            digits.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
        } else {
            return std::nullopt;
        }
    }
    return digits;
}

// The path segments of a scope ("onvif://www.onvif.org/name/VX01" -> www.onvif.org, name, VX01).
bool ScopeHasSegment(std::string_view scope, std::string_view segment)
{
    // Without a scheme the whole text is split. The host counts as a segment too, and only whole
    // segments match, so "VX0" does not match ".../VX01".
    const size_t scheme = scope.find("://");
    std::string_view rest = scheme == std::string_view::npos ? scope : scope.substr(scheme + 3);
    while (!rest.empty()) {
        const size_t slash = rest.find('/');
        if (rest.substr(0, slash) == segment)
            return true;
        if (slash == std::string_view::npos)
            break;
        rest.remove_prefix(slash + 1);
    }
    return false;
}

} // namespace

std::optional<OnvifAccounts> OnvifAccounts::Parse(std::string_view text, std::string& error)
{
    OnvifAccounts accounts;
    size_t number = 0;
    while (!text.empty()) {
        // Every line is counted, blank and comment lines included, so error numbers match the
        // file's own lines.
        ++number;
        const size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        const size_t first = line.find_first_not_of(" \t");
        if (first == std::string_view::npos || line[first] == '#')
            continue;
        const std::string where = "line " + std::to_string(number) + ": ";
        // This is checked only after comment lines are skipped, so a long comment line is
        // accepted.
        if (line.size() > MaxLineChars) {
            error = where + "longer than " + std::to_string(MaxLineChars) + " characters";
            return std::nullopt;
        }
        const std::vector<std::string> fields = Fields(line);
        if (fields.size() != 3) {
            // The fields themselves are not repeated: one of them may be a password.
            error = where + "expected SERIAL-OR-MAC USER PASSWORD (three fields), found " +
                    std::to_string(fields.size());
            return std::nullopt;
        }
        Entry entry;
        entry.line = number;
        entry.account = {fields[1], fields[2]};
        // A key that is not MAC-shaped, even 12 digits without separators, is taken as a serial
        // number and compared exactly.
        if (const std::optional<std::string> mac = MacKey(fields[0])) {
            entry.key = *mac;
            entry.mac = true;
        } else {
            entry.key = fields[0];
        }
        // A duplicate is the same key of the same kind, checked by a linear scan. MACs are
        // compared by their normalised digits, so "00:1A:..." and "00-1a-..." clash.
        for (const Entry& earlier : accounts.m_entries)
            if (earlier.mac == entry.mac && earlier.key == entry.key) {
                error = where + fields[0] + " was named on line " + std::to_string(earlier.line) + " already";
                return std::nullopt;
            }
        accounts.m_entries.push_back(std::move(entry));
    }
    return accounts;
}

std::optional<OnvifAccounts> OnvifAccounts::Load(const std::string& path, std::string& error)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "cannot read " + path;
        return std::nullopt;
    }
    std::string text(MaxFileBytes + 1, '\0');
    in.read(text.data(), static_cast<std::streamsize>(text.size()));
    if (in.bad()) {
        error = "cannot read " + path;
        return std::nullopt;
    }
    text.resize(static_cast<size_t>(in.gcount()));
    if (text.size() > MaxFileBytes) {
        error = path + " is larger than " + std::to_string(MaxFileBytes) + " bytes";
        return std::nullopt;
    }
    std::optional<OnvifAccounts> accounts = Parse(text, error);
    if (!accounts)
        error = path + ", " + error;
    return accounts;
}

const vx::onvif::Credentials* OnvifAccounts::find(std::string_view serial, std::string_view mac) const
{
    // Both sides are compared as lower-case digits. An empty serial or MAC never matches, and the
    // first entry in file order wins.
    const std::string digits = vx::platform::LowerHexDigits(mac);
    for (const Entry& entry : m_entries)
        if (entry.mac ? (!digits.empty() && entry.key == digits) : (!serial.empty() && entry.key == serial))
            return &entry.account;
    return nullptr;
}

const vx::onvif::Credentials* OnvifAccounts::forProbe(const vx::onvif::ProbeMatch& match) const
{
    // MAC entries match through ProbeNamesMac and serial entries through a whole scope segment,
    // using only what the answer itself shows.
    for (const Entry& entry : m_entries) {
        const bool named = entry.mac ? ProbeNamesMac(match, entry.key)
                                     : std::any_of(match.scopes.begin(), match.scopes.end(), [&](const std::string& s) {
                                           return ScopeHasSegment(s, entry.key);
                                       });
        if (named)
            return &entry.account;
    }
    return nullptr;
}

} // namespace vx::discovery

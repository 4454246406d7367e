/*
 * Reads a description file of at most 1 MiB through ReadFileBytes, cuts it into lines and applies
 * each `key [argument] = value` setting to the PackageDescription passed in.
 * ParsePackageDescription trims each line, skips blanks and comments, and splits it at the first
 * '='. applySetting maps the key onto a field with the number parsers. The first bad line stops
 * parsing with an error naming the path and line, but settings from earlier lines stay in `out`.
 * Repeated text, image and part lines append in file order, while repeated scalar settings
 * overwrite.
 */
#include "tools/fwpack/PackageDescription.h"

#include "firmware/FmwFileBytes.h"

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <limits>
#include <string_view>

namespace vx::fwpack {

namespace {

// 1 << 20 is 1048576 bytes.
constexpr uint64_t kMaxDescriptionBytes = 1 << 20;

// Strips only spaces, tabs and CR, so lines of a CRLF file lose their CR; an all-blank view
// becomes empty, e.g. "  a b\r" gives "a b".
std::string_view trim(std::string_view s)
{
    const auto begin = s.find_first_not_of(" \t\r");
    if (begin == std::string_view::npos)
        return {};
    const auto end = s.find_last_not_of(" \t\r");
    return s.substr(begin, end - begin + 1);
}

// Base 0 accepts decimal, "0x" hex and leading-zero octal, so "010" is 8. The empty test is needed
// because strtoull consumes nothing from "" yet leaves `end` on the terminator, which would read
// as 0. A leading '-' is refused because strtoull would wrap a negative number.
bool parseUnsigned(std::string_view text, uint64_t max, uint64_t& out)
{
    const std::string s(text);
    if (s.empty() || s[0] == '-')
        return false;
    char* end = nullptr;
    errno = 0;
    const unsigned long long value = std::strtoull(s.c_str(), &end, 0);
    if (errno != 0 || *end != '\0' || value > max)
        return false;
    out = value;
    return true;
}

// The empty test after the call matters for the same reason: "" would otherwise pass as 0. The
// value is parsed as a long long and then range-checked, so "0x80000000" fails.
bool parseSigned32(std::string_view text, int32_t& out)
{
    const std::string s(text);
    char* end = nullptr;
    errno = 0;
    const long long value = std::strtoll(s.c_str(), &end, 0);
    if (s.empty() || errno != 0 || *end != '\0' || value < std::numeric_limits<int32_t>::min()
        || value > std::numeric_limits<int32_t>::max())
        return false;
    out = static_cast<int32_t>(value);
    return true;
}

// Needs exactly 24 characters; each pair gets a "0x" prefix and must parse to at most 0xFF, e.g.
// "0a" becomes "0x0a", which gives 10.
bool parseDescriptor(std::string_view hex, std::array<uint8_t, 12>& out)
{
    if (hex.size() != out.size() * 2)
        return false;
    for (size_t i = 0; i < out.size(); ++i) {
        uint64_t byte = 0;
        const std::string digits = "0x" + std::string(hex.substr(i * 2, 2));
        if (!parseUnsigned(digits, 0xFF, byte))
            return false;
        out[i] = static_cast<uint8_t>(byte);
    }
    return true;
}

// One `key [argument] = value` line into the description; false for an unknown or bad one.
bool applySetting(std::string_view key, std::string_view argument, std::string_view value,
                  const std::filesystem::path& folder, PackageDescription& out)
{
    // Receives the argument number for text, image and part lines.
    uint64_t number = 0;
    // Keys that take no argument fail when one is given, and keyed lines fail without a numeric
    // argument, by falling through to the final false.
    if (key == "format" && argument.empty()) {
        if (value != "package" && value != "FIRMWARE88")
            return false;
        out.legacy = value == "FIRMWARE88";
        return true;
    }
    if (key == "type" && argument.empty())
        return parseSigned32(value, out.type);
    if (key == "descriptor" && argument.empty())
        return parseDescriptor(value, out.descriptor);
    if (key == "platform" && argument.empty()) {
        out.platform = std::string(value);
        return true;
    }
    if (key == "text" && parseUnsigned(argument, std::numeric_limits<uint32_t>::max(), number)) {
        out.texts.push_back({static_cast<uint32_t>(number), std::string(value)});
        return true;
    }
    // Joined to the description's folder; under std::filesystem's operator/, an absolute value
    // replaces the folder.
    if (key == "image" && parseUnsigned(argument, std::numeric_limits<uint64_t>::max(), number)) {
        out.images.push_back({number, (folder / std::string(value)).string()});
        return true;
    }
    // Parsing with a maximum of 3 and then requiring at least 1 allows only parts 1, 2 and 3.
    if (key == "part" && parseUnsigned(argument, 3, number) && number >= 1) {
        out.parts.push_back({static_cast<int>(number), (folder / std::string(value)).string()});
        return true;
    }
    return false;
}

} // namespace

bool ParsePackageDescription(const std::string& path, PackageDescription& out, std::string& error)
{
    // A description is a short text; a folder, a device or a FIFO is refused, not read as
    // an empty description.
    const auto bytes = firmware::ReadFileBytes(path, kMaxDescriptionBytes, error);
    if (!bytes) {
        error = "cannot read description " + error;
        return false;
    }
    std::istringstream in(std::string(bytes->begin(), bytes->end()));
    // For a bare name such as "desc.txt" the parent is empty, so file names resolve against the
    // working directory.
    const std::filesystem::path folder = std::filesystem::path(path).parent_path();
    std::string line;
    // The counter advances on every line, blank and comment lines included, so error messages
    // match the file's line numbers.
    for (int number = 1; std::getline(in, line); ++number) {
        std::string_view rest = trim(line);
        if (rest.empty() || rest.front() == '#')
            continue;
        // Only the first '=' splits, so a value may itself contain '='.
        const auto equals = rest.find('=');
        if (equals == std::string_view::npos) {
            error = path + ":" + std::to_string(number) + ": expected `key = value`";
            return false;
        }
        const std::string_view left = trim(rest.substr(0, equals));
        const std::string_view value = trim(rest.substr(equals + 1));
        // The key ends at the first space or tab, and the trimmed rest is the argument: "image
        // 0x10" gives key "image" and argument "0x10".
        const auto space = left.find_first_of(" \t");
        const std::string_view key = left.substr(0, space);
        const std::string_view argument = space == std::string_view::npos ? std::string_view{} : trim(left.substr(space));
        if (!applySetting(key, argument, value, folder, out)) {
            error = path + ":" + std::to_string(number) + ": bad setting `" + std::string(left) + "`";
            return false;
        }
    }
    return true;
}

} // namespace vx::fwpack

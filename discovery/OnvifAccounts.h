#pragma once
// Per-device ONVIF accounts (the runner's --onvif-credentials FILE): one device a line, its
// serial number or MAC, then user and password, separated by blanks or commas; a line whose
// first character past the blanks is '#' is a comment, blank lines are skipped. A key written
// as six pairs of hexadecimal digits joined by ':' or '-' is a MAC (compared without regard
// to case or separator); any other key is a serial number. A password holds no blank or comma.
//
// Which line a device answering a probe takes is decided before any credentials are sent,
// from what the probe answer shows: a MAC whose digits its endpoint reference or a scope
// holds (OnvifSearch.h, ProbeNamesMac), or a serial number that is a whole path segment of a
// scope. A device that shows neither is read with the default account; no password of the
// file is tried on a device it does not name (a device that locks its account after a few
// refused logins would lock out its owner).
//
// Immutable once read; any thread. A password is never part of an error text.

#include "sdk/onvif/Credentials.h"
#include "sdk/onvif/ProbeMessages.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vx::discovery {

class OnvifAccounts final {
public:
    struct Entry {
        std::string key;  // the serial number, or the MAC's 12 hexadecimal digits in lower case
        bool mac = false;
        size_t line = 0;
        vx::onvif::Credentials account;
    };

    // The file's text; nothing with `error` set ("line 4: ...") when a line is not valid or a
    // key is named twice.
    static std::optional<OnvifAccounts> Parse(std::string_view text, std::string& error);
    // Reads and parses the file; `error` names what went wrong (the file cannot be read, or
    // the line's fault).
    static std::optional<OnvifAccounts> Load(const std::string& path, std::string& error);

    // The account of the device with this serial number or MAC.
    const vx::onvif::Credentials* find(std::string_view serial, std::string_view mac) const;
    // The account of the device that gave this probe answer, by what the answer shows.
    const vx::onvif::Credentials* forProbe(const vx::onvif::ProbeMatch& match) const;

    const std::vector<Entry>& entries() const { return m_entries; }

private:
    std::vector<Entry> m_entries;
};

} // namespace vx::discovery

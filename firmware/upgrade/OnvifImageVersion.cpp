/*
 * Reads at most the first OnvifImageHeadBytes of a file and returns the version its first line
 * names after the marker, the value a device must report after the upgrade. ReadOnvifImageVersion
 * only fills the head from disk; OnvifImageVersion parses it, and both give an empty string when
 * no version is named.
 */
#include "firmware/upgrade/OnvifImageVersion.h"

#include "platform/RegularFile.h"

#include <unistd.h>

#include <algorithm>

namespace vx::upgrade {

std::string OnvifImageVersion(std::string_view head)
{
    constexpr std::string_view Marker = "ONVIF-TEST-FIRMWARE ";
    // A newline that lies beyond the head is never found, so a longer first line names no version.
    head = head.substr(0, std::min(head.size(), OnvifImageHeadBytes));
    const size_t end = head.find('\n');
    if (end == std::string_view::npos)
        return {}; // no whole first line within the head
    std::string_view line = head.substr(0, end);
    // A CRLF line also works: "ONVIF-TEST-FIRMWARE 2.1\r\n" gives "2.1".
    if (!line.empty() && line.back() == '\r')
        line.remove_suffix(1);
    if (line.substr(0, Marker.size()) != Marker)
        return {};
    const std::string_view version = line.substr(Marker.size());
    // One word of printable ASCII: a version a device can report back.
    if (version.empty())
        return {};
    // Spaces, control bytes, DEL and every non-ASCII byte are refused whether char is signed or
    // not.
    for (const char c : version)
        if (c <= ' ' || c > '~')
            return {};
    return std::string(version);
}

std::string ReadOnvifImageVersion(const std::string& path)
{
    const int fd = vx::platform::OpenRegularFileForReading(path);
    if (fd < 0)
        return {};
    std::string head(OnvifImageHeadBytes, '\0');
    size_t got = 0;
    while (got < head.size()) {
        const ssize_t n = ::read(fd, head.data() + got, head.size() - got);
        // End of file or a read error stops the loop; a short file is parsed on what was read.
        if (n <= 0)
            break;
        got += static_cast<size_t>(n);
    }
    ::close(fd);
    head.resize(got);
    return OnvifImageVersion(head);
}

} // namespace vx::upgrade

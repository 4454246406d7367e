/*
 * Scans the underscore-separated pieces in order and returns the first of at least two characters
 * that is a V followed by a digit; an empty text gives an empty result.
 */
#include "firmware/FmwPlatformVersion.h"

namespace vx::firmware {

std::string VersionFromPlatformText(std::string_view platformText)
{
    size_t start = 0;
    for (;;) {
        const size_t end = platformText.find('_', start);
        const std::string_view piece =
            platformText.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
        if (piece.size() >= 2 && piece[0] == 'V' && piece[1] >= '0' && piece[1] <= '9')
            return std::string(piece);
        if (end == std::string_view::npos)
            return {};
        start = end + 1;
    }
}

} // namespace vx::firmware

/*
 * Maps save paths to formats and formats to names through one table, whose order sets the search
 * priority.
 */
#include "labels/ImageFileFormat.h"

namespace vx::labels {
namespace {

struct FormatName {
    std::string_view text;
    ImageFileFormat format;
    const char* name;
};

constexpr FormatName kFormats[] = {
    {"bmp", ImageFileFormat::Bmp, "BMP"},  {"gif", ImageFileFormat::Gif, "GIF"},
    {"jpg", ImageFileFormat::Jpeg, "JPEG"}, {"png", ImageFileFormat::Png, "PNG"},
    {"tif", ImageFileFormat::Tiff, "TIFF"},
};

}  // namespace

ImageFileFormat ChooseImageFileFormat(std::string_view path)
{
    for (const FormatName& entry : kFormats) {
        // Offset 1 skips a name at the path's very start; "png/a.gif" gives GIF because gif is
        // tried before png.
        if (path.find(entry.text, 1) != std::string_view::npos)
            return entry.format;
    }
    return ImageFileFormat::None;
}

const char* ImageFileFormatName(ImageFileFormat format)
{
    for (const FormatName& entry : kFormats) {
        if (entry.format == format)
            return entry.name;
    }
    return "none";
}

}  // namespace vx::labels

#pragma once
// Which image format a save path asks for. The path is searched, case-sensitively, for "bmp",
// "gif", "jpg", "png" and "tif" in that order; a name counts only where it starts after the
// path's first character, and the first name found decides. The search covers the whole path,
// so a folder named "bmp" makes a BMP file whatever the file's extension, and "PNG" in capitals
// matches nothing.

#include <string_view>

namespace vx::labels {

enum class ImageFileFormat { None, Bmp, Gif, Jpeg, Png, Tiff };

ImageFileFormat ChooseImageFileFormat(std::string_view path);

// "BMP", "GIF", "JPEG", "PNG", "TIFF" or "none".
const char* ImageFileFormatName(ImageFileFormat format);

}  // namespace vx::labels

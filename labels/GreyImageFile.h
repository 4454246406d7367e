#pragma once
// Writes a grey image in the format a save path asks for (see ImageFileFormat.h).

#include "labels/GreyImage.h"
#include "labels/ImageFileFormat.h"

#include <string>

namespace vx::labels {

enum class SaveImageResult { Written, NoFormat, Failed };

// Writes `image` to `path` (a file-system path in the system's encoding) in `format`.
// NoFormat for ImageFileFormat::None (nothing is created); Failed, with a reason in *error when
// given, for an empty image or a file that cannot be written (nothing is left behind).
SaveImageResult WriteGreyImageFile(const std::string& path, ImageFileFormat format, const GreyImage& image,
                                   std::string* error = nullptr);

}  // namespace vx::labels

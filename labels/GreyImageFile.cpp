/*
 * Picks the writer for a format and hands it the image's pixels, with the stride equal to the
 * width because GreyImage rows are packed.
 */
#include "labels/GreyImageFile.h"

#include "labels/BmpImageWriter.h"
#include "labels/GifImageWriter.h"
#include "labels/JpegImageWriter.h"
#include "labels/PngImageWriter.h"
#include "labels/TiffImageWriter.h"

namespace vx::labels {
namespace {

using Writer = bool (*)(const std::string&, const uint8_t*, int, int, int, std::string*);

// Every writer has one signature, so a plain function pointer selects it; None, and any value
// outside the listed cases, gives null.
Writer WriterFor(ImageFileFormat format)
{
    switch (format) {
    case ImageFileFormat::Bmp:
        return WriteGreyBmp;
    case ImageFileFormat::Gif:
        return WriteGreyGif;
    case ImageFileFormat::Jpeg:
        return WriteGreyJpeg;
    case ImageFileFormat::Png:
        return WriteGreyPng;
    case ImageFileFormat::Tiff:
        return WriteGreyTiff;
    case ImageFileFormat::None:
        break;
    }
    return nullptr;
}

}  // namespace

SaveImageResult WriteGreyImageFile(const std::string& path, ImageFileFormat format, const GreyImage& image,
                                   std::string* error)
{
    const Writer writer = WriterFor(format);
    // The format is checked before the image, so None reports NoFormat even for an empty image.
    if (writer == nullptr)
        return SaveImageResult::NoFormat;
    if (image.empty()) {
        if (error != nullptr)
            *error = "no image";
        return SaveImageResult::Failed;
    }
    // For a failed write, the reason comes from the writer through error.
    return writer(path, image.pixels.data(), image.width, image.height, image.width, error) ? SaveImageResult::Written
                                                                                         : SaveImageResult::Failed;
}

}  // namespace vx::labels

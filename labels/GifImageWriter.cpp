#include "labels/GifImageWriter.h"

#include "labels/ImageFileOutput.h"

#include <gif_lib.h>

#include <vector>

namespace vx::labels {
namespace {

int WriteToFile(GifFileType* gif, const GifByteType* data, int length)
{
    return static_cast<int>(std::fwrite(data, 1, static_cast<size_t>(length), static_cast<FILE*>(gif->UserData)));
}

bool EncodeGif(FILE* file, const GreyPixels& image, std::string* error)
{
    if (image.width > 0xFFFF || image.height > 0xFFFF) {
        SetWriteError(error, "image too large for a GIF file");
        return false;
    }
    int status = 0;
    GifFileType* gif = EGifOpen(file, WriteToFile, &status);
    if (gif == nullptr) {
        SetWriteError(error, "cannot create the GIF writer");
        return false;
    }
    // GIF89a, as image viewers and the saved images of other tools write it; giflib would
    // otherwise choose GIF87a for an image without extension blocks.
    EGifSetGifVersion(gif, true);
    GifColorType colours[256];
    for (int level = 0; level < 256; ++level)
        colours[level].Red = colours[level].Green = colours[level].Blue = static_cast<GifByteType>(level);
    ColorMapObject* palette = GifMakeMapObject(256, colours);
    bool ok = palette != nullptr && EGifPutScreenDesc(gif, image.width, image.height, 8, 255, palette) == GIF_OK &&
              EGifPutImageDesc(gif, 0, 0, image.width, image.height, false, nullptr) == GIF_OK;
    std::vector<GifPixelType> row(static_cast<size_t>(image.width));
    for (int y = 0; ok && y < image.height; ++y) {
        std::copy(image.row(y), image.row(y) + image.width, row.begin());
        ok = EGifPutLine(gif, row.data(), image.width) == GIF_OK;
    }
    // Closing writes the trailer and frees the writer (and its copy of the palette) in any case.
    if (EGifCloseFile(gif, &status) != GIF_OK)
        ok = false;
    if (palette != nullptr)
        GifFreeMapObject(palette);
    if (!ok)
        SetWriteError(error, "GIF encoding failed");
    return ok;
}

}  // namespace

bool WriteGreyGif(const std::string& path, const uint8_t* pixels, int width, int height, int stride,
                  std::string* error)
{
    return WriteGreyThroughFile(path, {pixels, width, height, stride}, EncodeGif, error);
}

}  // namespace vx::labels

/*
 * WriteGreyPng packs its arguments into a GreyPixels and passes it, with EncodePng, to
 * WriteGreyThroughFile, which supplies the open FILE. EncodePng then writes the rows into that
 * file through libpng as an 8-bit, non-interlaced greyscale PNG.
 */
#include "labels/PngImageWriter.h"

#include "labels/ImageFileOutput.h"

#include <png.h>

#include <csetjmp>

namespace {

using vx::labels::GreyPixels;
using vx::labels::SetWriteError;

// libpng reports fatal errors by longjmp; the writer keeps nothing with a destructor between
// setjmp and the calls that may jump.
bool EncodePng(FILE* file, const GreyPixels& image, std::string* error)
{
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (png == nullptr) {
        SetWriteError(error, "cannot create the PNG writer");
        return false;
    }
    png_infop info = png_create_info_struct(png);
    if (info == nullptr) {
        // Only the write struct exists yet, so only it is freed.
        png_destroy_write_struct(&png, nullptr);
        SetWriteError(error, "cannot create the PNG header");
        return false;
    }
    // A fatal libpng error jumps back here with a nonzero result; both structs are freed before
    // the error is reported.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        SetWriteError(error, "PNG encoding failed");
        return false;
    }
    png_init_io(png, file);
    png_set_IHDR(png, info, static_cast<png_uint_32>(image.width), static_cast<png_uint_32>(image.height), 8,
                 PNG_COLOR_TYPE_GRAY, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < image.height; ++y)
        png_write_row(png, image.row(y));
    // The trailer is written without a second info struct, and on success both structs are freed
    // as well.
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

}  // namespace

bool WriteGreyPng(const std::string& path, const uint8_t* pixels, int width, int height, int stride,
                  std::string* error)
{
    return vx::labels::WriteGreyThroughFile(path, {pixels, width, height, stride}, EncodePng, error);
}

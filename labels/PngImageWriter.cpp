#include "labels/PngImageWriter.h"

#include <png.h>

#include <csetjmp>
#include <cstddef>
#include <cstdio>

namespace {

void SetError(std::string* error, const char* text)
{
    if (error != nullptr)
        *error = text;
}

// libpng reports fatal errors by longjmp; the writer keeps nothing with a destructor between
// setjmp and the calls that may jump.
bool WritePng(FILE* file, const uint8_t* pixels, int width, int height, int stride, std::string* error)
{
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (png == nullptr) {
        SetError(error, "cannot create the PNG writer");
        return false;
    }
    png_infop info = png_create_info_struct(png);
    if (info == nullptr) {
        png_destroy_write_struct(&png, nullptr);
        SetError(error, "cannot create the PNG header");
        return false;
    }
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        SetError(error, "PNG encoding failed");
        return false;
    }
    png_init_io(png, file);
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
                 PNG_COLOR_TYPE_GRAY, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < height; ++y)
        png_write_row(png, pixels + static_cast<ptrdiff_t>(y) * stride);
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

}  // namespace

bool WriteGreyPng(const std::string& path, const uint8_t* pixels, int width, int height, int stride,
                  std::string* error)
{
    if (pixels == nullptr || width <= 0 || height <= 0 || stride < width) {
        SetError(error, "invalid image");
        return false;
    }
    FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) {
        SetError(error, "cannot open the file for writing");
        return false;
    }
    bool ok = WritePng(file, pixels, width, height, stride, error);
    if (std::fclose(file) != 0 && ok) {
        SetError(error, "cannot finish writing the file");
        ok = false;
    }
    if (!ok)
        std::remove(path.c_str());
    return ok;
}

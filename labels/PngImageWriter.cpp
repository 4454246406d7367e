#include "labels/PngImageWriter.h"

#include "platform/AtomicFileWrite.h"

#include <png.h>

#include <csetjmp>
#include <cstddef>
#include <new>
#include <vector>

namespace {

void SetError(std::string* error, const char* text)
{
    if (error != nullptr)
        *error = text;
}

// Called by libpng (C): no exception may leave it, a failed allocation is a PNG error.
void AppendToBuffer(png_structp png, png_bytep data, png_size_t length)
{
    auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
    bool appended = true;
    try {
        out->insert(out->end(), data, data + length);
    } catch (const std::bad_alloc&) {
        appended = false;
    }
    if (!appended)
        png_error(png, "out of memory");
}

void FlushNothing(png_structp) {}

// The image is encoded in memory and then written as a whole, so a failed or interrupted
// write never leaves half a PNG over an older image. libpng reports fatal errors by longjmp;
// the encoder keeps nothing with a destructor between setjmp and the calls that may jump
// (the output buffer belongs to the caller).
bool EncodePng(std::vector<uint8_t>* out, const uint8_t* pixels, int width, int height, int stride, std::string* error)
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
    png_set_write_fn(png, out, &AppendToBuffer, &FlushNothing);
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
    std::vector<uint8_t> encoded;
    if (!EncodePng(&encoded, pixels, width, height, stride, error))
        return false;
    const vx::platform::AtomicWriteResult written = vx::platform::AtomicFileWrite(path, encoded);
    if (!written.ok())
        SetError(error, written.message.c_str());
    return written.ok();
}

/*
 * Encodes a grey image as JPEG through libjpeg's stdio destination; EncodeJpeg is the encoder that
 * WriteGreyJpeg passes to WriteGreyThroughFile, which supplies the checked image and the scratch
 * file.
 */
#include "labels/JpegImageWriter.h"

#include "labels/ImageFileOutput.h"

#include <csetjmp>
#include <cstdio>

#include <jpeglib.h>

namespace vx::labels {
namespace {

// The error manager is the first member, so the library's err pointer can be cast back to this
// struct to reach the jump buffer.
struct JpegErrorExit {
    jpeg_error_mgr manager;
    std::jmp_buf jump;
};

[[noreturn]] void OnJpegError(j_common_ptr info)
{
    std::longjmp(reinterpret_cast<JpegErrorExit*>(info->err)->jump, 1);
}

// libjpeg reports fatal errors through error_exit; it jumps back here, and nothing with a
// destructor lives between setjmp and the library calls.
bool EncodeJpeg(FILE* file, const GreyPixels& image, std::string* error)
{
    jpeg_compress_struct info{};
    JpegErrorExit errors{};
    info.err = jpeg_std_error(&errors.manager);
    errors.manager.error_exit = OnJpegError;
    // setjmp returns nonzero when OnJpegError jumps back; destroying the compressor then frees
    // what the library had allocated.
    if (setjmp(errors.jump)) {
        jpeg_destroy_compress(&info);
        SetWriteError(error, "JPEG encoding failed");
        return false;
    }
    jpeg_create_compress(&info);
    jpeg_stdio_dest(&info, file);
    info.image_width = static_cast<JDIMENSION>(image.width);
    info.image_height = static_cast<JDIMENSION>(image.height);
    info.input_components = 1;
    info.in_color_space = JCS_GRAYSCALE;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, kJpegQuality, TRUE);
    jpeg_start_compress(&info, TRUE);
    while (info.next_scanline < info.image_height) {
        // libjpeg takes a non-const row pointer but only reads input rows; GreyPixels::row finds
        // each row stride bytes apart.
        JSAMPROW row = const_cast<JSAMPROW>(image.row(static_cast<int>(info.next_scanline)));
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    return true;
}

}  // namespace

bool WriteGreyJpeg(const std::string& path, const uint8_t* pixels, int width, int height, int stride,
                   std::string* error)
{
    return WriteGreyThroughFile(path, {pixels, width, height, stride}, EncodeJpeg, error);
}

}  // namespace vx::labels

/*
 * Writes an 8-bit grey image as a TIFF file. WriteGreyTiff packs the pixel pointer, size and
 * stride and passes them with EncodeTiff to WriteGreyThroughFile, and EncodeTiff writes through
 * the FILE it is handed. It gives libtiff a duplicate descriptor of that FILE, sets one-sample,
 * minimum-is-black, PackBits tags and writes one scanline per row. Any failed tag, scanline or
 * flush becomes a single error message through SetWriteError.
 */
#include "labels/TiffImageWriter.h"

#include "labels/ImageFileOutput.h"

#include <tiffio.h>

#include <unistd.h>

#include <vector>

namespace vx::labels {
namespace {

// libtiff prints warnings and errors to stderr by default; the writer reports through its
// return value instead.
void Quiet(const char*, const char*, va_list) {}

bool EncodeTiff(FILE* file, const GreyPixels& image, std::string* error)
{
    TIFFSetErrorHandler(Quiet);
    TIFFSetWarningHandler(Quiet);
    // Bytes still buffered in the FILE reach the file before libtiff writes through another
    // descriptor, so they cannot land after or inside the TIFF data.
    std::fflush(file);
    // libtiff closes the descriptor it is given, so it gets its own copy of the file's.
    const int descriptor = dup(fileno(file));
    if (descriptor < 0) {
        SetWriteError(error, "cannot open the file for TIFF output");
        return false;
    }
    TIFF* tiff = TIFFFdOpen(descriptor, "image.tif", "w");
    if (tiff == nullptr) {
        close(descriptor);
        SetWriteError(error, "cannot create the TIFF writer");
        return false;
    }
    // The && chain stops at the first tag libtiff rejects, and a false ok then skips the row loop.
    // TIFFDefaultStripSize with 0 lets libtiff choose how many rows go in each strip.
    bool ok = TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, static_cast<uint32_t>(image.width)) &&
              TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, static_cast<uint32_t>(image.height)) &&
              TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, 8) && TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, 1) &&
              TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISBLACK) &&
              TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG) &&
              TIFFSetField(tiff, TIFFTAG_COMPRESSION, COMPRESSION_PACKBITS) &&
              TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, TIFFDefaultStripSize(tiff, 0));
    // TIFFWriteScanline takes a non-const buffer, so each row is copied out of the strided source
    // into this width-byte buffer, which also drops any stride padding.
    std::vector<uint8_t> row(static_cast<size_t>(image.width));
    for (int y = 0; ok && y < image.height; ++y) {
        std::copy(image.row(y), image.row(y) + image.width, row.begin());
        ok = TIFFWriteScanline(tiff, row.data(), static_cast<uint32_t>(y), 0) == 1;
    }
    // The flush runs even after a failed row, because it is evaluated before ok. The result is
    // true only when the flush and every earlier step succeeded.
    ok = TIFFFlush(tiff) == 1 && ok;
    // This closes the duplicated descriptor; the caller's FILE stays open.
    TIFFClose(tiff);
    if (!ok)
        SetWriteError(error, "TIFF encoding failed");
    return ok;
}

}  // namespace

bool WriteGreyTiff(const std::string& path, const uint8_t* pixels, int width, int height, int stride,
                   std::string* error)
{
    return WriteGreyThroughFile(path, {pixels, width, height, stride}, EncodeTiff, error);
}

}  // namespace vx::labels

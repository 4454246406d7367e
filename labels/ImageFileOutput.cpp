#include "labels/ImageFileOutput.h"

#include "platform/AtomicFileWrite.h"

#include <new>
#include <vector>

namespace vx::labels {
namespace {

// The encoded bytes of an anonymous scratch file (it has a real descriptor, which libtiff
// needs); false when they cannot be read back.
bool ReadBack(FILE* scratch, std::vector<uint8_t>& bytes)
{
    if (std::fflush(scratch) != 0 || std::ferror(scratch) != 0 || std::fseek(scratch, 0, SEEK_END) != 0)
        return false;
    const long size = std::ftell(scratch);
    if (size < 0 || std::fseek(scratch, 0, SEEK_SET) != 0)
        return false;
    try {
        bytes.resize(static_cast<size_t>(size));
    } catch (const std::bad_alloc&) {
        return false;
    }
    return std::fread(bytes.data(), 1, bytes.size(), scratch) == bytes.size();
}

} // namespace

void SetWriteError(std::string* error, const char* text)
{
    if (error != nullptr)
        *error = text;
}

// Encoded into a scratch file first and then written as a whole (platform/AtomicFileWrite),
// so a failed or interrupted save never leaves half an image over an older one.
bool WriteGreyThroughFile(const std::string& path, const GreyPixels& image, GreyEncoder encoder,
                          std::string* error)
{
    if (image.pixels == nullptr || image.width <= 0 || image.height <= 0 || image.stride < image.width) {
        SetWriteError(error, "invalid image");
        return false;
    }
    FILE* scratch = std::tmpfile();
    if (scratch == nullptr) {
        SetWriteError(error, "cannot create a scratch file for the image");
        return false;
    }
    std::vector<uint8_t> bytes;
    bool ok = encoder(scratch, image, error);
    if (ok && !ReadBack(scratch, bytes)) {
        SetWriteError(error, "cannot encode the image");
        ok = false;
    }
    std::fclose(scratch);
    if (!ok)
        return false;
    const vx::platform::AtomicWriteResult written = vx::platform::AtomicFileWrite(path, bytes);
    if (!written.ok()) {
        if (error != nullptr)
            *error = written.message;
        return false;
    }
    return true;
}

}  // namespace vx::labels

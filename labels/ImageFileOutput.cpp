#include "labels/ImageFileOutput.h"

#include <cerrno>
#include <cstring>

namespace vx::labels {

void SetWriteError(std::string* error, const char* text)
{
    if (error != nullptr)
        *error = text;
}

bool WriteGreyThroughFile(const std::string& path, const GreyPixels& image, GreyEncoder encoder,
                          std::string* error)
{
    if (image.pixels == nullptr || image.width <= 0 || image.height <= 0 || image.stride < image.width) {
        SetWriteError(error, "invalid image");
        return false;
    }
    FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) {
        if (error != nullptr)
            *error = std::string("cannot open the file for writing: ") + std::strerror(errno);
        return false;
    }
    bool ok = encoder(file, image, error);
    if (ok && std::ferror(file) != 0) {
        SetWriteError(error, "cannot write the file");
        ok = false;
    }
    if (std::fclose(file) != 0 && ok) {
        SetWriteError(error, "cannot finish writing the file");
        ok = false;
    }
    if (!ok)
        std::remove(path.c_str());
    return ok;
}

}  // namespace vx::labels

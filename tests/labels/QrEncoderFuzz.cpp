// Any bytes, with any settings taken from the first input bytes, encode or fail cleanly; a symbol
// that is produced is well formed.
#include "labels/QrSymbolEncoder.h"

#include <cstdint>
#include <cstdlib>
#include <memory>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static auto* encoder = new CQrSymbolEncoder();
    if (size < 2)
        return 0;
    const int level = data[0] & 3;
    const int mask = (data[0] >> 2) % 10 - 1;  // 8 is out of range and must be refused
    const int version = data[1] % 42;  // 41 is out of range and must be refused
    const int autoExtent = data[0] >> 7;
    // An explicit length of 0 means "up to the zero byte", so an empty rest is passed terminated.
    const bool terminated = (data[0] & 0x40) != 0 || size == 2;
    const char* text = reinterpret_cast<const char*>(data + 2);
    const int length = static_cast<int>(size - 2);

    bool ok;
    if (terminated) {
        // the encoder must not read past the zero byte that ends the copy
        auto* copy = static_cast<char*>(std::malloc(size - 1));
        for (int i = 0; i < length; ++i)
            copy[i] = text[i];
        copy[length] = '\0';
        ok = encoder->Encode(level, version, autoExtent, mask, copy, 0);
        std::free(copy);
    } else {
        ok = encoder->Encode(level, version, autoExtent, mask, text, length);
    }
    if (ok) {
        const int n = encoder->SymbolSize();
        if (n != encoder->Version() * 4 + 17 || encoder->Mask() < 0 || encoder->Mask() > 7)
            std::abort();
        if (version > 40 || mask > 7 || (mask >= 0 && encoder->Mask() != mask))
            std::abort();
        for (int x = 0; x < n; ++x)
            for (int y = 0; y < n; ++y)
                if (encoder->Module(x, y) != 0 && encoder->Module(x, y) != 255)
                    std::abort();
    } else if (encoder->SymbolSize() != 0) {
        std::abort();
    }
    return 0;
}

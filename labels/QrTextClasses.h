#pragma once

#include <cstdint>

// Character classes of the QR encoder's input bytes.

// True when b0 b1 form one Kanji character of Shift JIS that the Kanji mode can carry.
inline bool QrIsKanjiPair(uint8_t b0, uint8_t b1)
{
    if (!((b0 >= 0x81 && b0 <= 0x9F) || (b0 >= 0xE0 && b0 <= 0xEB)))
        return false;
    if (b1 < 0x40)
        return false;
    if (b0 == 0x9F && b1 > 0xFC)
        return false;
    if (b0 == 0xEB && b1 >= 0xC0)
        return false;
    return true;
}

// Value 0..44 of an alphanumeric-mode character, -1 for any other byte.
int QrAlphanumericValue(uint8_t b);

// Mode (0 numeric, 1 alphanumeric, 2 byte) of a byte that does not start a Kanji pair.
int QrSingleByteMode(uint8_t b);

// Count-field length in bits for a group of versions (0: 1-9, 1: 10-26, 2: 27-40) and a mode.
int QrCountFieldBits(int group, int mode);

#include "labels/QrSymbolEncoder.h"

#include "labels/QrErrorCorrection.h"
#include "labels/QrStandardTables.h"
#include "labels/QrTextClasses.h"

#include <cstring>

namespace {

constexpr int kModeIndicator[4] = {0x1, 0x2, 0x4, 0x8};
constexpr int kGroupFirstVersion[3] = {1, 10, 27};
constexpr int kGroupLastVersion[3] = {9, 26, 40};

int GroupOfVersion(int version)
{
    if (version <= 9)
        return 0;
    return version <= 26 ? 1 : 2;
}

}  // namespace

CQrSymbolEncoder::CQrSymbolEncoder()
{
    std::memset(m_modules, 255, sizeof m_modules);
}

bool CQrSymbolEncoder::Encode(int level, int version, int autoExtent, int mask, const char* text, int length)
{
    m_size = 0;
    m_version = 0;
    m_segmentCount = 0;
    m_dataBitCount = 0;
    if (text == nullptr || level < LevelL || level > LevelH || version < 0 || version > kMaxVersion ||
        mask < -1 || mask > 7)
        return false;
    m_level = level;
    m_mask = mask;
    m_autoExtent = autoExtent;

    if (length <= 0)
        length = static_cast<int>(strnlen(text, kMaxTextLength + 1));
    if (length == 0 || length > kMaxTextLength)
        return false;
    const auto* bytes = reinterpret_cast<const uint8_t*>(text);

    const int fitting = ChooseVersion(bytes, length, version);
    if (fitting == 0)
        return false;
    int chosen = fitting;
    if (version >= fitting)
        chosen = version;
    else if (version != 0 && autoExtent == 0)
        return false;

    FinishDataCodewords(chosen);
    m_codewordCount = QrErrorCorrection::InterleaveWithEcc(m_dataCodewords, chosen, level, m_allCodewords);
    if (m_codewordCount == 0)
        return false;

    m_size = chosen * 4 + 17;
    m_version = chosen;
    if (m_layoutVersion != chosen)
        BuildFunctionLayout(chosen);
    PlaceData();
    const int usedMask = mask >= 0 ? mask : ChooseMask();
    WriteFormatInformation(usedMask);
    WriteFinalModules(usedMask);
    m_mask = usedMask;
    return true;
}

int CQrSymbolEncoder::ChooseVersion(const uint8_t* text, int length, int requested)
{
    for (int group = GroupOfVersion(requested); group < 3; ++group) {
        SplitIntoSegments(text, length);
        JoinNumericAndAlphanumeric(group);
        JoinShortSegmentsIntoBytes(group);
        if (!WriteBitStream(text, group))
            continue;
        const int bytesNeeded = (m_dataBitCount + 7) / 8;
        for (int v = kGroupFirstVersion[group]; v <= kGroupLastVersion[group]; ++v) {
            if (QrTables::DataCodewords(v, m_level) >= bytesNeeded)
                return v;
        }
    }
    return 0;
}

void CQrSymbolEncoder::ResetBitWriter()
{
    m_bitsWritten = 0;
    m_bitAccumulator = 0;
    m_accumulatedBits = 0;
    m_bytesWritten = 0;
    m_overflow = false;
}

void CQrSymbolEncoder::PutBits(uint32_t value, int count)
{
    if (m_overflow || m_bitsWritten + count > kMaxDataBits) {
        m_overflow = true;
        return;
    }
    m_bitAccumulator = (m_bitAccumulator << count) | (value & ((1u << count) - 1));
    m_accumulatedBits += count;
    m_bitsWritten += count;
    while (m_accumulatedBits >= 8) {
        m_accumulatedBits -= 8;
        m_dataCodewords[m_bytesWritten++] = static_cast<uint8_t>(m_bitAccumulator >> m_accumulatedBits);
    }
}

bool CQrSymbolEncoder::WriteBitStream(const uint8_t* text, int group)
{
    ResetBitWriter();
    int pos = 0;
    for (int s = 0; s < m_segmentCount && !m_overflow; ++s) {
        const int mode = m_segmentModes[s];
        const int length = m_segmentLengths[s];
        const uint8_t* p = text + pos;
        pos += length;
        PutBits(kModeIndicator[mode], 4);
        PutBits(static_cast<uint32_t>(mode == ModeKanji ? length / 2 : length), QrCountFieldBits(group, mode));
        // A segment longer than its count field allows can only occur in a group whose versions
        // are too small for it; the masked count is never part of a finished symbol.
        switch (mode) {
        case ModeNumeric: {
            int i = 0;
            for (; i + 3 <= length; i += 3)
                PutBits(static_cast<uint32_t>((p[i] - '0') * 100 + (p[i + 1] - '0') * 10 + (p[i + 2] - '0')), 10);
            if (length - i == 2)
                PutBits(static_cast<uint32_t>((p[i] - '0') * 10 + (p[i + 1] - '0')), 7);
            else if (length - i == 1)
                PutBits(static_cast<uint32_t>(p[i] - '0'), 4);
            break;
        }
        case ModeAlphanumeric: {
            int i = 0;
            for (; i + 2 <= length; i += 2)
                PutBits(static_cast<uint32_t>(QrAlphanumericValue(p[i]) * 45 + QrAlphanumericValue(p[i + 1])), 11);
            if (i < length)
                PutBits(static_cast<uint32_t>(QrAlphanumericValue(p[i])), 6);
            break;
        }
        case ModeByte:
            for (int i = 0; i < length && !m_overflow; ++i)
                PutBits(p[i], 8);
            break;
        default:
            for (int i = 0; i + 2 <= length; i += 2) {
                int w = (p[i] << 8) | p[i + 1];
                w -= (w >= 0x8140 && w <= 0x9FFC) ? 0x8140 : 0xC140;
                PutBits(static_cast<uint32_t>((w >> 8) * 0xC0 + (w & 0xFF)), 13);
            }
            break;
        }
    }
    m_dataBitCount = m_bitsWritten;
    return !m_overflow;
}

void CQrSymbolEncoder::FinishDataCodewords(int version)
{
    const int capacity = QrTables::DataCodewords(version, m_level);
    const int terminator = capacity * 8 - m_bitsWritten < 4 ? capacity * 8 - m_bitsWritten : 4;
    if (terminator > 0)
        PutBits(0, terminator);
    if (m_accumulatedBits > 0)
        PutBits(0, 8 - m_accumulatedBits);
    for (int k = m_bytesWritten, n = 0; k < capacity; ++k, ++n)
        m_dataCodewords[k] = (n % 2 == 0) ? 0xEC : 0x11;
}

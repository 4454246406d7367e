#pragma once

#include "labels/QrBitLine.h"

#include <cstdint>

// QR Code model 2 encoder (ISO/IEC 18004, versions 1 to 40, levels L, M, Q, H).
//
// The text is split into numeric, alphanumeric, byte and Kanji (Shift JIS pair) segments, short
// segments are joined where that saves bits, and the smallest version that holds the bit stream
// is chosen. Every piece of working state lives in fixed arrays of the object, so an encode never
// allocates; the object is large (about 120 KB) and belongs on the heap or in a long-lived owner.
//
// After a successful Encode the module matrix holds 0 for a dark module and 255 for a light one,
// ready to be used as grey levels. A failed Encode leaves no symbol (size 0).
class CQrSymbolEncoder final {
public:
    static constexpr int kMaxVersion = 40;
    static constexpr int kMaxSize = 177;
    static constexpr int kMaxDataCodewords = 2956;
    static constexpr int kMaxDataBits = kMaxDataCodewords * 8;
    static constexpr int kMaxCodewords = 3706;
    // The densest content (digits) needs more than kMaxDataBits from 7090 bytes on, so no longer
    // text can ever be encoded.
    static constexpr int kMaxTextLength = 7089;

    enum ErrorLevel { LevelL = 0, LevelM = 1, LevelQ = 2, LevelH = 3 };
    enum SegmentMode { ModeNumeric = 0, ModeAlphanumeric = 1, ModeByte = 2, ModeKanji = 3 };

    CQrSymbolEncoder();

    // level 0..3 (L, M, Q, H); version 0 (smallest that fits) or 1..40; autoExtent non-zero lets
    // a too small requested version grow; mask -1 (choose) or 0..7; length <= 0 means the text
    // ends at its first zero byte. Returns false when nothing can be encoded.
    bool Encode(int level, int version, int autoExtent, int mask, const char* text, int length);

    int SymbolSize() const { return m_size; }
    int Version() const { return m_version; }
    int Mask() const { return m_mask; }
    int Level() const { return m_level; }
    // x is the column (left to right), y the row (top to bottom); 0 dark, 255 light.
    uint8_t Module(int x, int y) const { return m_modules[x][y]; }

    // The segments and bit count of the last encode, for inspection.
    int SegmentCount() const { return m_segmentCount; }
    int SegmentModeAt(int index) const { return m_segmentModes[index]; }
    int SegmentLength(int index) const { return m_segmentLengths[index]; }
    int DataBitCount() const { return m_dataBitCount; }

private:
    using Line = QrBitLine;

    // Segmentation (QrSegmentation.cpp)
    void SplitIntoSegments(const uint8_t* text, int length);
    void JoinNumericAndAlphanumeric(int group);
    void JoinShortSegmentsIntoBytes(int group);
    int SegmentBits(int mode, int length, int group) const;
    int SegmentBitsAt(int index, int group) const;
    void AbsorbNext(int index);

    // Bit stream (QrSymbolEncoder.cpp)
    bool WriteBitStream(const uint8_t* text, int group);
    void ResetBitWriter();
    void PutBits(uint32_t value, int count);
    int ChooseVersion(const uint8_t* text, int length, int requested);
    void FinishDataCodewords(int version);

    // Matrix (QrSymbolLayout.cpp)
    void BuildFunctionLayout(int version);
    void MarkFunction(int x, int y, bool dark);
    void PlaceFinder(int centreX, int centreY);
    void PlaceAlignment(int centreX, int centreY);
    void PlaceData();

    // Masks (QrMaskSelection.cpp)
    void WriteFormatInformation(int mask);
    int ChooseMask();
    void WriteFinalModules(int mask);

    int m_level = 0;
    int m_version = 0;
    int m_autoExtent = 0;
    int m_mask = -1;
    int m_size = 0;

    uint8_t m_modules[kMaxSize][kMaxSize];

    int m_dataBitCount = 0;
    // Bit writer: whole bytes go to m_dataCodewords, the rest waits in the accumulator.
    int m_bitsWritten = 0;
    bool m_overflow = false;
    uint64_t m_bitAccumulator = 0;
    int m_accumulatedBits = 0;
    int m_bytesWritten = 0;
    uint8_t m_dataCodewords[kMaxDataCodewords + 8];

    int m_segmentCount = 0;
    uint8_t m_segmentModes[kMaxTextLength];
    uint16_t m_segmentLengths[kMaxTextLength];

    int m_codewordCount = 0;
    uint8_t m_allCodewords[kMaxCodewords + 1];  // + a zero byte read for the remainder bits

    // Function layout of m_layoutVersion: data-module positions and dark function modules, by row
    // and by column. Reused while the version stays the same.
    int m_layoutVersion = 0;
    Line m_rowData[kMaxSize];
    Line m_colData[kMaxSize];
    Line m_rowFixed[kMaxSize];
    Line m_colFixed[kMaxSize];
    // The symbol before masking: dark function modules, format information, data bits.
    Line m_rowBase[kMaxSize];
    Line m_colBase[kMaxSize];
};

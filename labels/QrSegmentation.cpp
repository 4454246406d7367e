// Splitting the text into mode segments and joining neighbours where fewer bits result.
// The joining rules are this encoder's own and are kept exactly, since they decide which
// version a given text gets.
#include "labels/QrSymbolEncoder.h"

#include "labels/QrTextClasses.h"

#include <cstring>

// Groups the bytes into runs of one mode. A pair that QrIsKanjiPair accepts is one two-byte Kanji
// character, and any other byte takes QrSingleByteMode. Lengths count bytes, so a Kanji length is
// twice its characters.
void CQrSymbolEncoder::SplitIntoSegments(const uint8_t* text, int length)
{
    m_segmentCount = 0;
    int last = -1;
    int i = 0;
    while (i < length) {
        int mode;
        int consumed = 1;
        if (i + 1 < length && QrIsKanjiPair(text[i], text[i + 1])) {
            mode = ModeKanji;
            consumed = 2;
        } else {
            mode = QrSingleByteMode(text[i]);
        }
        if (last >= 0 && m_segmentModes[last] == mode) {
            m_segmentLengths[last] = static_cast<uint16_t>(m_segmentLengths[last] + consumed);
        } else {
            last = m_segmentCount++;
            m_segmentModes[last] = static_cast<uint8_t>(mode);
            m_segmentLengths[last] = static_cast<uint16_t>(consumed);
        }
        i += consumed;
    }
}

// Bits of one segment: a 4-bit mode indicator, the count field for the group, then the data. Eight
// digits cost 2 * 10 + 7 = 27 data bits; five letters cost 2 * 11 + 6 = 28.
int CQrSymbolEncoder::SegmentBits(int mode, int length, int group) const
{
    const int header = 4 + QrCountFieldBits(group, mode);
    switch (mode) {
    case ModeNumeric: {
        const int rest = length % 3;
        return header + 10 * (length / 3) + (rest == 1 ? 4 : rest == 2 ? 7 : 0);
    }
    case ModeAlphanumeric:
        return header + 11 * (length / 2) + 6 * (length % 2);
    case ModeByte:
        return header + 8 * length;
    default:
        return header + 13 * (length / 2);
    }
}

int CQrSymbolEncoder::SegmentBitsAt(int index, int group) const
{
    return SegmentBits(m_segmentModes[index], m_segmentLengths[index], group);
}

// Merges segment index + 1 into segment index, which keeps its own mode, and shifts the later
// segments down by one; index + 1 must exist.
void CQrSymbolEncoder::AbsorbNext(int index)
{
    m_segmentLengths[index] = static_cast<uint16_t>(m_segmentLengths[index] + m_segmentLengths[index + 1]);
    const int moved = m_segmentCount - index - 2;
    if (moved > 0) {
        std::memmove(&m_segmentModes[index + 1], &m_segmentModes[index + 2], static_cast<size_t>(moved));
        std::memmove(&m_segmentLengths[index + 1], &m_segmentLengths[index + 2],
                     static_cast<size_t>(moved) * sizeof m_segmentLengths[0]);
    }
    --m_segmentCount;
}

void CQrSymbolEncoder::JoinNumericAndAlphanumeric(int group)
{
    int i = 0;
    while (i < m_segmentCount - 1) {
        const int mode = m_segmentModes[i];
        const int next = m_segmentModes[i + 1];
        const bool mixedPair = (mode == ModeNumeric && next == ModeAlphanumeric) ||
                               (mode == ModeAlphanumeric && next == ModeNumeric);
        if (!mixedPair) {
            ++i;
            continue;
        }
        const int joined = SegmentBits(ModeAlphanumeric, m_segmentLengths[i] + m_segmentLengths[i + 1], group);
        // The pair joins only when one alphanumeric segment costs fewer bits than both. Two digits
        // then a letter cost 4 + Ca + 17 joined against 8 + Cn + Ca + 13 apart (Ca and Cn are the
        // count field widths), so they join whenever Cn is above 0.
        if (joined >= SegmentBitsAt(i, group) + SegmentBitsAt(i + 1, group)) {
            ++i;
            continue;
        }

        // Instead of the join, segment i may go into a byte segment before it; that choice is kept
        // only when it costs no more than the join plus that byte segment alone.
        int front = 0;
        if (i > 0 && m_segmentModes[i - 1] == ModeByte) {
            front = SegmentBits(ModeByte, m_segmentLengths[i - 1] + m_segmentLengths[i], group) +
                    SegmentBitsAt(i + 1, group);
            if (front > joined + SegmentBits(ModeByte, m_segmentLengths[i - 1], group))
                front = 0;
        }
        int behind = 0;
        if (i + 2 < m_segmentCount && m_segmentModes[i + 2] == ModeByte) {
            behind = SegmentBitsAt(i, group) +
                     SegmentBits(ModeByte, m_segmentLengths[i + 1] + m_segmentLengths[i + 2], group);
            if (behind > joined + SegmentBits(ModeByte, m_segmentLengths[i + 2], group))
                behind = 0;
        }

        // The cheaper of the two byte merges wins, and a tie goes to the byte segment behind.
        const bool toFront = front != 0 && (behind == 0 || front < behind);
        const bool toBehind = behind != 0 && !toFront;
        if (toFront) {
            AbsorbNext(i - 1);
        } else if (toBehind) {
            m_segmentModes[i + 1] = ModeByte;
            AbsorbNext(i + 1);
        } else {
            // Otherwise one alphanumeric segment forms: an alphanumeric segment that follows is
            // taken in first, then the result merges into an alphanumeric one before it.
            if (i + 2 < m_segmentCount && m_segmentModes[i + 2] == ModeAlphanumeric)
                AbsorbNext(i + 1);
            m_segmentModes[i] = ModeAlphanumeric;
            AbsorbNext(i);
            if (i > 0 && m_segmentModes[i - 1] == ModeAlphanumeric)
                AbsorbNext(i - 1);
        }
        // the same index is examined again: its neighbours have changed
    }
}

void CQrSymbolEncoder::JoinShortSegmentsIntoBytes(int group)
{
    const int byteHeader = 4 + QrCountFieldBits(group, ModeByte);
    int i = 0;
    while (i < m_segmentCount - 1) {
        const int separate = SegmentBitsAt(i, group) + SegmentBitsAt(i + 1, group);
        int joined = SegmentBits(ModeByte, m_segmentLengths[i] + m_segmentLengths[i + 1], group);
        const bool byteBefore = i > 0 && m_segmentModes[i - 1] == ModeByte;
        const bool byteAfter = i + 2 < m_segmentCount && m_segmentModes[i + 2] == ModeByte;
        // Fusing with a neighbouring byte segment also drops that segment's header, so each such
        // header is taken off the joined cost.
        if (byteBefore)
            joined -= byteHeader;
        if (byteAfter)
            joined -= byteHeader;
        if (joined >= separate) {
            ++i;
            continue;
        }
        // The byte segment before takes in segment i, and i steps back to it, so the pair and the
        // byte segment after keep matching indices.
        if (byteBefore) {
            AbsorbNext(i - 1);
            --i;
        }
        if (i + 2 < m_segmentCount && m_segmentModes[i + 2] == ModeByte)
            AbsorbNext(i + 1);
        m_segmentModes[i] = ModeByte;
        AbsorbNext(i);
        // Steps back so that the pair ending at the grown byte segment is weighed again.
        if (i > 0)
            --i;
    }
}

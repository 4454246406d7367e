// Function patterns and data placement. The function layout depends on the version only, so it is
// built once and reused while the version stays the same.
#include "labels/QrSymbolEncoder.h"

#include "labels/QrStandardTables.h"

#include <cstring>

namespace {

// 18-bit version information: 6 bits of version and the BCH(18,6) remainder, generator 0x1F25.
int VersionInformationBits(int version)
{
    int remainder = version;
    for (int i = 0; i < 12; ++i)
        remainder = (remainder << 1) ^ ((remainder >> 11) * 0x1F25);
    return (version << 12) | (remainder & 0xFFF);
}

inline bool TestBit(const uint64_t* words, int k)
{
    return (words[k >> 6] >> (k & 63)) & 1;
}

inline void SetBit(uint64_t* words, int k, bool on)
{
    const uint64_t bit = uint64_t{1} << (k & 63);
    if (on)
        words[k >> 6] |= bit;
    else
        words[k >> 6] &= ~bit;
}

}  // namespace

void CQrSymbolEncoder::MarkFunction(int x, int y, bool dark)
{
    SetBit(m_rowData[y].w, x, false);
    SetBit(m_colData[x].w, y, false);
    SetBit(m_rowFixed[y].w, x, dark);
    SetBit(m_colFixed[x].w, y, dark);
}

void CQrSymbolEncoder::PlaceFinder(int centreX, int centreY)
{
    // 7x7 finder with its one-module light separator where it lies inside the symbol
    for (int dy = -4; dy <= 4; ++dy) {
        for (int dx = -4; dx <= 4; ++dx) {
            const int x = centreX + dx;
            const int y = centreY + dy;
            if (x < 0 || y < 0 || x >= m_size || y >= m_size)
                continue;
            const int ax = dx < 0 ? -dx : dx;
            const int ay = dy < 0 ? -dy : dy;
            const int ring = ax > ay ? ax : ay;
            MarkFunction(x, y, ring != 2 && ring != 4);
        }
    }
}

void CQrSymbolEncoder::PlaceAlignment(int centreX, int centreY)
{
    if (!TestBit(m_rowData[centreY].w, centreX))
        return;  // overlaps a finder: the standard leaves these positions out
    for (int dy = -2; dy <= 2; ++dy) {
        for (int dx = -2; dx <= 2; ++dx) {
            const int ax = dx < 0 ? -dx : dx;
            const int ay = dy < 0 ? -dy : dy;
            MarkFunction(centreX + dx, centreY + dy, (ax > ay ? ax : ay) != 1);
        }
    }
}

void CQrSymbolEncoder::BuildFunctionLayout(int version)
{
    const int n = version * 4 + 17;
    Line full{};
    for (int k = 0; k < n; ++k)
        SetBit(full.w, k, true);
    for (int k = 0; k < kMaxSize; ++k) {
        m_rowData[k] = k < n ? full : Line{};
        m_colData[k] = m_rowData[k];
        m_rowFixed[k] = Line{};
        m_colFixed[k] = Line{};
    }

    PlaceFinder(3, 3);
    PlaceFinder(n - 4, 3);
    PlaceFinder(3, n - 4);

    // Format areas, written per mask later; the module beside the lower-left one is always dark.
    for (int k = 0; k <= 8; ++k) {
        MarkFunction(8, k, false);
        MarkFunction(k, 8, false);
    }
    for (int k = 0; k < 8; ++k) {
        MarkFunction(n - 1 - k, 8, false);
        MarkFunction(8, n - 1 - k, false);
    }
    MarkFunction(8, n - 8, true);

    if (version >= 7) {
        const int bits = VersionInformationBits(version);
        for (int i = 0; i < 6; ++i) {
            for (int j = 0; j < 3; ++j) {
                const bool dark = (bits >> (i * 3 + j)) & 1;
                MarkFunction(i, n - 11 + j, dark);
                MarkFunction(n - 11 + j, i, dark);
            }
        }
    }

    const uint8_t* positions = nullptr;
    const int count = QrTables::AlignmentPositions(version, &positions);
    for (int a = 1; a < count; ++a) {
        PlaceAlignment(positions[a], 6);
        PlaceAlignment(6, positions[a]);
    }
    for (int a = 1; a < count; ++a) {
        for (int b = 1; b < count; ++b)
            PlaceAlignment(positions[a], positions[b]);
    }

    for (int k = 8; k <= n - 9; ++k) {
        MarkFunction(k, 6, k % 2 == 0);
        MarkFunction(6, k, k % 2 == 0);
    }
    m_layoutVersion = version;
}

void CQrSymbolEncoder::PlaceData()
{
    const int n = m_size;
    std::memcpy(m_rowBase, m_rowFixed, sizeof(Line) * static_cast<size_t>(n));
    std::memcpy(m_colBase, m_colFixed, sizeof(Line) * static_cast<size_t>(n));

    // Modules past the last codeword (the remainder bits) read the zero byte after it.
    m_allCodewords[m_codewordCount] = 0;
    int bitIndex = 0;
    bool upward = true;
    for (int right = n - 1; right >= 1; right -= 2) {
        if (right == 6)
            right = 5;  // the vertical timing pattern takes a whole column
        const int left = right - 1;
        const uint64_t* dataRight = m_colData[right].w;
        const uint64_t* dataLeft = m_colData[left].w;
        // the two columns collect in registers and are stored once
        uint64_t columnRight[3] = {0, 0, 0};
        uint64_t columnLeft[3] = {0, 0, 0};
        for (int step = 0; step < n; ++step) {
            const int y = upward ? n - 1 - step : step;
            const int yShift = y & 63;
            const int yWord = y >> 6;
            if ((dataRight[yWord] >> yShift) & 1) {
                const uint64_t bit = (m_allCodewords[bitIndex >> 3] >> (7 - (bitIndex & 7))) & 1;
                columnRight[yWord] |= bit << yShift;
                m_rowBase[y].w[right >> 6] |= bit << (right & 63);
                ++bitIndex;
            }
            if ((dataLeft[yWord] >> yShift) & 1) {
                const uint64_t bit = (m_allCodewords[bitIndex >> 3] >> (7 - (bitIndex & 7))) & 1;
                columnLeft[yWord] |= bit << yShift;
                m_rowBase[y].w[left >> 6] |= bit << (left & 63);
                ++bitIndex;
            }
        }
        for (int word = 0; word < 3; ++word) {
            m_colBase[right].w[word] |= columnRight[word];
            m_colBase[left].w[word] |= columnLeft[word];
        }
        upward = !upward;
    }
}

// The eight data masks, the format information and the choice of the mask with the lowest
// penalty. Scoring works on whole rows and columns held as bit lines: every penalty rule is a
// handful of shifts, ANDs and population counts per line instead of a walk over modules.
#include "labels/QrSymbolEncoder.h"

#include <array>
#include <bit>
#include <climits>

namespace {

constexpr int kLineWords = 3;
constexpr int kPatternPeriod = 12;  // every mask repeats after 12 rows and after 12 columns

constexpr bool MaskCondition(int mask, int x, int y)
{
    switch (mask) {
    case 0: return (x + y) % 2 == 0;
    case 1: return y % 2 == 0;
    case 2: return x % 3 == 0;
    case 3: return (x + y) % 3 == 0;
    case 4: return (y / 2 + x / 3) % 2 == 0;
    case 5: return (x * y) % 2 + (x * y) % 3 == 0;
    case 6: return ((x * y) % 2 + (x * y) % 3) % 2 == 0;
    default: return ((x * y) % 3 + (x + y) % 2) % 2 == 0;
    }
}

struct MaskPatterns {
    // rows[m][y % 12]: bit x set where mask m inverts module (x, y); cols likewise with x and y
    // exchanged.
    uint64_t rows[8][kPatternPeriod][kLineWords];
    uint64_t cols[8][kPatternPeriod][kLineWords];
};

constexpr MaskPatterns MakeMaskPatterns()
{
    MaskPatterns p{};
    for (int m = 0; m < 8; ++m) {
        for (int r = 0; r < kPatternPeriod; ++r) {
            for (int k = 0; k < 64 * kLineWords; ++k) {
                if (MaskCondition(m, k, r))
                    p.rows[m][r][k >> 6] |= uint64_t{1} << (k & 63);
                if (MaskCondition(m, r, k))
                    p.cols[m][r][k >> 6] |= uint64_t{1} << (k & 63);
            }
        }
    }
    return p;
}

constexpr MaskPatterns kMaskPatterns = MakeMaskPatterns();

constexpr int kLevelCode[4] = {1, 0, 3, 2};  // L, M, Q, H as the format information codes them

int FormatInformationBits(int level, int mask)
{
    const int data = (kLevelCode[level] << 3) | mask;
    int remainder = data;
    for (int i = 0; i < 10; ++i)
        remainder = (remainder << 1) ^ ((remainder >> 9) * 0x537);
    return ((data << 10) | (remainder & 0x3FF)) ^ 0x5412;
}

template <int W>
struct Bits {
    uint64_t w[W];
};

template <int W>
inline Bits<W> Load(const uint64_t* words)
{
    Bits<W> r;
    for (int i = 0; i < W; ++i)
        r.w[i] = words[i];
    return r;
}

template <int W>
inline Bits<W> operator&(const Bits<W>& a, const Bits<W>& b)
{
    Bits<W> r;
    for (int i = 0; i < W; ++i)
        r.w[i] = a.w[i] & b.w[i];
    return r;
}

template <int W>
inline Bits<W> operator|(const Bits<W>& a, const Bits<W>& b)
{
    Bits<W> r;
    for (int i = 0; i < W; ++i)
        r.w[i] = a.w[i] | b.w[i];
    return r;
}

template <int W>
inline Bits<W> operator^(const Bits<W>& a, const Bits<W>& b)
{
    Bits<W> r;
    for (int i = 0; i < W; ++i)
        r.w[i] = a.w[i] ^ b.w[i];
    return r;
}

template <int W>
inline Bits<W> operator~(const Bits<W>& a)
{
    Bits<W> r;
    for (int i = 0; i < W; ++i)
        r.w[i] = ~a.w[i];
    return r;
}

// Bit p of the result is bit p + k of a (the module k further on); zeros come in past the end.
template <int W>
inline Bits<W> Ahead(const Bits<W>& a, int k)
{
    Bits<W> r;
    for (int i = 0; i < W; ++i)
        r.w[i] = (a.w[i] >> k) | (i + 1 < W ? a.w[i + 1] << (64 - k) : 0);
    return r;
}

// Bit p of the result is bit p - k of a (the module k before); zeros come in before the start.
template <int W>
inline Bits<W> Behind(const Bits<W>& a, int k)
{
    Bits<W> r;
    for (int i = 0; i < W; ++i)
        r.w[i] = (a.w[i] << k) | (i > 0 ? a.w[i - 1] >> (64 - k) : 0);
    return r;
}

template <int W>
inline int Count(const Bits<W>& a)
{
    int n = 0;
    for (int i = 0; i < W; ++i)
        n += std::popcount(a.w[i]);
    return n;
}

template <int W>
inline bool Any(const Bits<W>& a)
{
    uint64_t any = 0;
    for (int i = 0; i < W; ++i)
        any |= a.w[i];
    return any != 0;
}

// Each maximal run of 5 or more set bits adds (length - 2): bits that start a run of five, plus 2
// per run.
template <int W>
inline int RunPenalty(const Bits<W>& a)
{
    const Bits<W> two = a & Ahead(a, 1);
    const Bits<W> four = two & Ahead(two, 2);
    const Bits<W> five = four & Ahead(a, 4);
    if (!Any(five))
        return 0;
    return Count(five) + 2 * Count(five & ~Behind(five, 1));
}

// Dark-light-dark-dark-dark-light-dark with a light module on each side, and four light modules
// before or after it; modules outside the line count as light (they are zero bits).
template <int W>
inline int FinderPatternCount(const Bits<W>& dark)
{
    Bits<W> core = dark & ~Ahead(dark, 1) & Ahead(dark, 2) & Ahead(dark, 3) & Ahead(dark, 4);
    if (!Any(core))
        return 0;
    core = core & ~Ahead(dark, 5) & Ahead(dark, 6) & ~Behind(dark, 1) & ~Ahead(dark, 7);
    if (!Any(core))
        return 0;
    const Bits<W> lightBefore = ~(Behind(dark, 2) | Behind(dark, 3) | Behind(dark, 4));
    const Bits<W> lightAfter = ~(Ahead(dark, 8) | Ahead(dark, 9) | Ahead(dark, 10));
    return Count(core & (lightBefore | lightAfter));
}

template <int W>
inline int LinePenalty(const Bits<W>& dark, const Bits<W>& full)
{
    return RunPenalty(dark) + RunPenalty(~dark & full) + 40 * FinderPatternCount(dark);
}

}  // namespace

void CQrSymbolEncoder::SetBaseModule(int x, int y, bool dark)
{
    const uint64_t rowBit = uint64_t{1} << (x & 63);
    const uint64_t colBit = uint64_t{1} << (y & 63);
    if (dark) {
        m_rowBase[y].w[x >> 6] |= rowBit;
        m_colBase[x].w[y >> 6] |= colBit;
    } else {
        m_rowBase[y].w[x >> 6] &= ~rowBit;
        m_colBase[x].w[y >> 6] &= ~colBit;
    }
}

void CQrSymbolEncoder::WriteFormatInformation(int mask)
{
    const int bits = FormatInformationBits(m_level, mask);
    const int n = m_size;
    auto bit = [bits](int i) { return ((bits >> i) & 1) != 0; };
    for (int i = 0; i <= 5; ++i)
        SetBaseModule(8, i, bit(i));
    SetBaseModule(8, 7, bit(6));
    SetBaseModule(8, 8, bit(7));
    SetBaseModule(7, 8, bit(8));
    for (int i = 9; i < 15; ++i)
        SetBaseModule(14 - i, 8, bit(i));
    for (int i = 0; i < 8; ++i)
        SetBaseModule(n - 1 - i, 8, bit(i));
    for (int i = 8; i < 15; ++i)
        SetBaseModule(8, n - 15 + i, bit(i));
}

template <int W>
int CQrSymbolEncoder::ScoreMask(int mask, int bestSoFar) const
{
    const int n = m_size;
    Bits<W> full{};
    for (int k = 0; k < n; ++k)
        full.w[k >> 6] |= uint64_t{1} << (k & 63);
    Bits<W> allButLast{};
    for (int k = 0; k + 1 < n; ++k)
        allButLast.w[k >> 6] |= uint64_t{1} << (k & 63);

    int score = 0;
    int dark = 0;
    Bits<W> previous{};
    for (int y = 0; y < n; ++y) {
        const Bits<W> row = Load<W>(m_rowBase[y].w) ^
                            (Load<W>(kMaskPatterns.rows[mask][y % kPatternPeriod]) & Load<W>(m_rowData[y].w));
        score += LinePenalty(row, full);
        dark += Count(row);
        if (y > 0) {
            // 2x2 squares of one colour: equal vertically in both columns and equal horizontally
            const Bits<W> vertical = ~(previous ^ row);
            const Bits<W> horizontal = ~(row ^ Ahead(row, 1));
            score += 3 * Count(vertical & Ahead(vertical, 1) & horizontal & allButLast);
        }
        previous = row;
        if (score >= bestSoFar)
            return score;  // cannot win any more: only a strictly lower score replaces the best
    }
    for (int x = 0; x < n; ++x) {
        const Bits<W> col = Load<W>(m_colBase[x].w) ^
                            (Load<W>(kMaskPatterns.cols[mask][x % kPatternPeriod]) & Load<W>(m_colData[x].w));
        score += LinePenalty(col, full);
        if (score >= bestSoFar)
            return score;
    }
    const int total = n * n;
    const int light = total - dark;
    int deviation = 50 - (100 * light) / total;
    if (deviation < 0)
        deviation = -deviation;
    return score + 10 * (deviation / 5);
}

int CQrSymbolEncoder::ChooseMask()
{
    int best = 0;
    int bestScore = INT_MAX;
    const int words = (m_size + 63) / 64;
    for (int mask = 0; mask < 8; ++mask) {
        WriteFormatInformation(mask);
        int score;
        if (words == 1)
            score = ScoreMask<1>(mask, bestScore);
        else if (words == 2)
            score = ScoreMask<2>(mask, bestScore);
        else
            score = ScoreMask<3>(mask, bestScore);
        if (score < bestScore) {
            bestScore = score;
            best = mask;
        }
    }
    return best;
}

void CQrSymbolEncoder::WriteFinalModules(int mask)
{
    const int n = m_size;
    for (int x = 0; x < n; ++x) {
        const uint64_t* pattern = kMaskPatterns.cols[mask][x % kPatternPeriod];
        uint8_t* out = m_modules[x];
        for (int word = 0; word * 64 < n; ++word) {
            const uint64_t bits = m_colBase[x].w[word] ^ (pattern[word] & m_colData[x].w[word]);
            const int end = n - word * 64 < 64 ? n - word * 64 : 64;
            for (int k = 0; k < end; ++k)
                out[word * 64 + k] = ((bits >> k) & 1) ? 0 : 255;
        }
    }
}

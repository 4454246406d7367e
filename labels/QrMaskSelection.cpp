// The eight data masks, the format information and the choice of the mask with the lowest
// penalty. Scoring works on whole rows and columns held as bit lines: every penalty rule is a
// handful of shifts, ANDs and population counts per line instead of a walk over modules.
#include "labels/QrSymbolEncoder.h"

#include <algorithm>
#include <array>
#include <bit>
#include <climits>
#include <cstring>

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

constexpr int FormatInformationWord(int level, int mask)
{
    const int data = (kLevelCode[level] << 3) | mask;
    int remainder = data;
    for (int i = 0; i < 10; ++i)
        remainder = (remainder << 1) ^ ((remainder >> 9) * 0x537);
    return ((data << 10) | (remainder & 0x3FF)) ^ 0x5412;
}

constexpr std::array<std::array<int, 8>, 4> MakeFormatWords()
{
    std::array<std::array<int, 8>, 4> words{};
    for (int level = 0; level < 4; ++level)
        for (int mask = 0; mask < 8; ++mask)
            words[level][mask] = FormatInformationWord(level, mask);
    return words;
}

constexpr std::array<std::array<int, 8>, 4> kFormatWords = MakeFormatWords();

template <int W>
struct Bits {
    uint64_t w[W];
};

template <int W>
[[gnu::always_inline]] inline Bits<W> Load(const uint64_t* words)
{
    Bits<W> r;
    for (int i = 0; i < W; ++i)
        r.w[i] = words[i];
    return r;
}

template <int W>
[[gnu::always_inline]] inline Bits<W> operator&(const Bits<W>& a, const Bits<W>& b)
{
    Bits<W> r;
    for (int i = 0; i < W; ++i)
        r.w[i] = a.w[i] & b.w[i];
    return r;
}

template <int W>
[[gnu::always_inline]] inline Bits<W> operator|(const Bits<W>& a, const Bits<W>& b)
{
    Bits<W> r;
    for (int i = 0; i < W; ++i)
        r.w[i] = a.w[i] | b.w[i];
    return r;
}

template <int W>
[[gnu::always_inline]] inline Bits<W> operator^(const Bits<W>& a, const Bits<W>& b)
{
    Bits<W> r;
    for (int i = 0; i < W; ++i)
        r.w[i] = a.w[i] ^ b.w[i];
    return r;
}

template <int W>
[[gnu::always_inline]] inline Bits<W> operator~(const Bits<W>& a)
{
    Bits<W> r;
    for (int i = 0; i < W; ++i)
        r.w[i] = ~a.w[i];
    return r;
}

// Bit p of the result is bit p + k of a (the module k further on); zeros come in past the end.
template <int W>
[[gnu::always_inline]] inline Bits<W> Ahead(const Bits<W>& a, int k)
{
    Bits<W> r;
    for (int i = 0; i < W; ++i)
        r.w[i] = (a.w[i] >> k) | (i + 1 < W ? a.w[i + 1] << (64 - k) : 0);
    return r;
}

// Bit p of the result is bit p - k of a (the module k before); zeros come in before the start.
template <int W>
[[gnu::always_inline]] inline Bits<W> Behind(const Bits<W>& a, int k)
{
    Bits<W> r;
    for (int i = 0; i < W; ++i)
        r.w[i] = (a.w[i] << k) | (i > 0 ? a.w[i - 1] >> (64 - k) : 0);
    return r;
}

template <int W>
[[gnu::always_inline]] inline int Count(const Bits<W>& a)
{
    int n = 0;
    for (int i = 0; i < W; ++i)
        n += std::popcount(a.w[i]);
    return n;
}

template <int W>
[[gnu::always_inline]] inline bool Any(const Bits<W>& a)
{
    uint64_t any = 0;
    for (int i = 0; i < W; ++i)
        any |= a.w[i];
    return any != 0;
}

// Each maximal run of 5 or more modules of one colour adds (length - 2). `same` has bit p set
// where modules p and p + 1 (both inside the line) have one colour, so a run of length L shows as
// L - 1 consecutive bits: the bits that start four in a row count L - 4, plus 2 per run.
template <int W>
[[gnu::always_inline]] inline int RunPenalty(const Bits<W>& same)
{
    const Bits<W> two = same & Ahead(same, 1);
    const Bits<W> four = two & Ahead(two, 2);
    if (!Any(four))
        return 0;
    return Count(four) + 2 * Count(four & ~Behind(four, 1));
}

// Dark-light-dark-dark-dark-light-dark with a light module on each side, and four light modules
// before or after it; modules outside the line count as light (they are zero bits).
template <int W>
[[gnu::always_inline]] inline int FinderPatternCount(const Bits<W>& dark)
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

// Bit p set where modules p and p + 1 of the line have one colour.
template <int W>
[[gnu::always_inline]] inline Bits<W> SameAsNext(const Bits<W>& dark, const Bits<W>& allButLast)
{
    return ~(dark ^ Ahead(dark, 1)) & allButLast;
}

// The symbol before masking and where its data modules are, by rows and by columns.
struct MaskInput {
    const QrBitLine* rowBase;
    const QrBitLine* rowData;
    const QrBitLine* colBase;
    const QrBitLine* colData;
    int size;
};

// Penalty of the symbol under `mask`; stops early (returning a value >= bestSoFar) once the mask
// cannot win, since only a strictly lower score replaces the best.
template <int W>
[[gnu::always_inline]] inline int ScoreMaskLines(const MaskInput& in, int mask, int bestSoFar)
{
    const int n = in.size;
    Bits<W> allButLast{};
    for (int k = 0; k + 1 < n; ++k)
        allButLast.w[k >> 6] |= uint64_t{1} << (k & 63);

    int score = 0;
    int dark = 0;
    Bits<W> previous{};
    for (int y = 0; y < n; ++y) {
        const Bits<W> row = Load<W>(in.rowBase[y].w) ^
                            (Load<W>(kMaskPatterns.rows[mask][y % kPatternPeriod]) & Load<W>(in.rowData[y].w));
        const Bits<W> horizontal = SameAsNext(row, allButLast);
        score += RunPenalty(horizontal) + 40 * FinderPatternCount(row);
        dark += Count(row);
        if (y > 0) {
            // 2x2 squares of one colour: equal vertically in both columns and equal horizontally
            const Bits<W> vertical = ~(previous ^ row);
            score += 3 * Count(vertical & Ahead(vertical, 1) & horizontal);
        }
        previous = row;
        if (score >= bestSoFar)
            return score;
    }
    for (int x = 0; x < n; ++x) {
        const Bits<W> col = Load<W>(in.colBase[x].w) ^
                            (Load<W>(kMaskPatterns.cols[mask][x % kPatternPeriod]) & Load<W>(in.colData[x].w));
        score += RunPenalty(SameAsNext(col, allButLast)) + 40 * FinderPatternCount(col);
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

int ScoreMaskPortable(const MaskInput& in, int mask, int bestSoFar)
{
    const int words = (in.size + 63) / 64;
    if (words == 1)
        return ScoreMaskLines<1>(in, mask, bestSoFar);
    if (words == 2)
        return ScoreMaskLines<2>(in, mask, bestSoFar);
    return ScoreMaskLines<3>(in, mask, bestSoFar);
}

// Population counts dominate the scoring; where the processor has the POPCNT instruction the
// same code is compiled a second time to use it, and chosen at run time.
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define QR_SCORE_WITH_POPCNT 1
__attribute__((target("popcnt"))) int ScoreMaskPopcnt(const MaskInput& in, int mask, int bestSoFar)
{
    const int words = (in.size + 63) / 64;
    if (words == 1)
        return ScoreMaskLines<1>(in, mask, bestSoFar);
    if (words == 2)
        return ScoreMaskLines<2>(in, mask, bestSoFar);
    return ScoreMaskLines<3>(in, mask, bestSoFar);
}
#endif

using ScoreFunction = int (*)(const MaskInput&, int, int);

ScoreFunction SelectScoreFunction()
{
#ifdef QR_SCORE_WITH_POPCNT
    __builtin_cpu_init();
    if (__builtin_cpu_supports("popcnt"))
        return ScoreMaskPopcnt;
#endif
    return ScoreMaskPortable;
}

const ScoreFunction kScoreMask = SelectScoreFunction();

[[gnu::always_inline]] inline void SetLineBit(QrBitLine& line, int k, int dark)
{
    const uint64_t bit = uint64_t{1} << (k & 63);
    uint64_t& word = line.w[k >> 6];
    word = (word & ~bit) | ((uint64_t{0} - static_cast<uint64_t>(dark)) & bit);
}

// Eight module values (0 dark, 255 light) for each byte of eight module bits.
constexpr std::array<uint64_t, 256> MakeModuleBytes()
{
    std::array<uint64_t, 256> table{};
    for (int bits = 0; bits < 256; ++bits)
        for (int k = 0; k < 8; ++k)
            if (!((bits >> k) & 1))
                table[bits] |= uint64_t{0xFF} << (8 * k);
    return table;
}

constexpr std::array<uint64_t, 256> kModuleBytes = MakeModuleBytes();

}  // namespace

void CQrSymbolEncoder::WriteFormatInformation(int mask)
{
    const int bits = kFormatWords[m_level][mask];
    const int n = m_size;
    // Row 8 and column 8 hold the whole word twice; build both lines in registers and store each
    // once, and set the single bit that every module also has in its crossing line.
    QrBitLine rowPositions{};
    QrBitLine rowValues{};
    QrBitLine colPositions{};
    QrBitLine colValues{};
    auto inRow = [&](int x, int bit) {
        const int value = (bits >> bit) & 1;
        rowPositions.w[x >> 6] |= uint64_t{1} << (x & 63);
        rowValues.w[x >> 6] |= static_cast<uint64_t>(value) << (x & 63);
        SetLineBit(m_colBase[x], 8, value);
    };
    auto inColumn = [&](int y, int bit) {
        const int value = (bits >> bit) & 1;
        colPositions.w[y >> 6] |= uint64_t{1} << (y & 63);
        colValues.w[y >> 6] |= static_cast<uint64_t>(value) << (y & 63);
        SetLineBit(m_rowBase[y], 8, value);
    };
    for (int i = 0; i <= 5; ++i)
        inColumn(i, i);
    inColumn(7, 6);
    inColumn(8, 7);
    inRow(7, 8);
    for (int i = 9; i < 15; ++i)
        inRow(14 - i, i);
    for (int i = 0; i < 8; ++i)
        inRow(n - 1 - i, i);
    for (int i = 8; i < 15; ++i)
        inColumn(n - 15 + i, i);
    // module (8, 8) lies on both lines
    rowPositions.w[0] |= uint64_t{1} << 8;
    rowValues.w[0] |= static_cast<uint64_t>((bits >> 7) & 1) << 8;
    colPositions.w[0] |= uint64_t{1} << 8;
    colValues.w[0] |= static_cast<uint64_t>((bits >> 7) & 1) << 8;
    for (int word = 0; word < 3; ++word) {
        m_rowBase[8].w[word] = (m_rowBase[8].w[word] & ~rowPositions.w[word]) | rowValues.w[word];
        m_colBase[8].w[word] = (m_colBase[8].w[word] & ~colPositions.w[word]) | colValues.w[word];
    }
}

int CQrSymbolEncoder::ChooseMask()
{
    const MaskInput input{m_rowBase, m_rowData, m_colBase, m_colData, m_size};
    int best = 0;
    int bestScore = INT_MAX;
    for (int mask = 0; mask < 8; ++mask) {
        WriteFormatInformation(mask);
        const int score = kScoreMask(input, mask, bestScore);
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
        int y = 0;
        for (int word = 0; word * 64 < n; ++word) {
            uint64_t bits = m_colBase[x].w[word] ^ (pattern[word] & m_colData[x].w[word]);
            const int end = std::min(n, word * 64 + 64);
            for (; y + 8 <= end; y += 8, bits >>= 8)
                std::memcpy(out + y, &kModuleBytes[bits & 0xFF], 8);
            for (; y < end; ++y, bits >>= 1)
                out[y] = (bits & 1) ? 0 : 255;
        }
    }
}

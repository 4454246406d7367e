#include "labels/QrErrorCorrection.h"

#include "labels/QrStandardTables.h"

#include <array>
#include <cstring>

namespace QrErrorCorrection {
namespace {

struct GaloisTables {
    // exp is doubled so that exp[log a + log b] needs no reduction.
    std::array<uint8_t, 512> exp{};
    std::array<uint8_t, 256> log{};
    // generator[n][j]: log of the coefficient of x^(n-1-j) of the monic generator of degree n.
    std::array<std::array<uint8_t, kMaxEccPerBlock>, kMaxEccPerBlock + 1> generatorLog{};
};

constexpr GaloisTables MakeGaloisTables()
{
    GaloisTables t;
    int value = 1;
    for (int i = 0; i < 255; ++i) {
        t.exp[i] = static_cast<uint8_t>(value);
        t.log[value] = static_cast<uint8_t>(i);
        value <<= 1;
        if (value & 0x100)
            value ^= 0x11D;
    }
    for (int i = 255; i < 512; ++i)
        t.exp[i] = t.exp[i - 255];

    for (int n = 1; n <= kMaxEccPerBlock; ++n) {
        // coefficients, highest degree first, leading 1 included: poly[0..n]
        std::array<uint8_t, kMaxEccPerBlock + 1> poly{};
        poly[0] = 1;
        for (int root = 0; root < n; ++root) {
            // multiply by (x - alpha^root), the current degree being root
            for (int j = root + 1; j >= 1; --j) {
                uint8_t product = 0;
                if (poly[j - 1] != 0)
                    product = t.exp[t.log[poly[j - 1]] + root];
                poly[j] = static_cast<uint8_t>(poly[j] ^ product);
            }
            // poly[0] stays 1
        }
        for (int j = 0; j < n; ++j)
            t.generatorLog[n][j] = t.log[poly[j + 1]];  // no coefficient is zero
    }
    return t;
}

constexpr GaloisTables kGf = MakeGaloisTables();

}  // namespace

void ComputeBlockEcc(const uint8_t* data, int dataCount, int n, uint8_t* ecc)
{
    uint8_t remainder[kMaxEccPerBlock + 1] = {};
    const uint8_t* gen = kGf.generatorLog[n].data();
    for (int i = 0; i < dataCount; ++i) {
        const uint8_t factor = data[i] ^ remainder[0];
        std::memmove(remainder, remainder + 1, static_cast<size_t>(n));
        remainder[n - 1] = 0;
        if (factor != 0) {
            const int logFactor = kGf.log[factor];
            for (int j = 0; j < n; ++j)
                remainder[j] ^= kGf.exp[gen[j] + logFactor];
        }
    }
    std::memcpy(ecc, remainder, static_cast<size_t>(n));
}

int InterleaveWithEcc(const uint8_t* data, int version, int level, uint8_t* out)
{
    const int blocks = QrTables::BlockCount(version, level);
    const int eccLength = QrTables::EccCodewordsPerBlock(version, level);
    const int dataTotal = QrTables::DataCodewords(version, level);
    if (blocks <= 0 || eccLength <= 0 || eccLength > kMaxEccPerBlock)
        return 0;
    const int shortLength = dataTotal / blocks;
    const int longBlocks = dataTotal % blocks;
    const int shortBlocks = blocks - longBlocks;

    // Data part: codeword k of every block; the long blocks (last ones) carry one extra codeword
    // that follows all the others.
    int written = 0;
    for (int k = 0; k < shortLength; ++k) {
        int offset = k;
        for (int b = 0; b < blocks; ++b) {
            out[written++] = data[offset];
            offset += shortLength + (b >= shortBlocks ? 1 : 0);
        }
    }
    if (longBlocks > 0) {
        int offset = shortBlocks * shortLength + shortLength;
        for (int b = 0; b < longBlocks; ++b) {
            out[written++] = data[offset];
            offset += shortLength + 1;
        }
    }

    // Error-correction part: codeword k of every block.
    uint8_t ecc[kMaxEccPerBlock];
    int blockStart = 0;
    for (int b = 0; b < blocks; ++b) {
        const int length = shortLength + (b >= shortBlocks ? 1 : 0);
        ComputeBlockEcc(data + blockStart, length, eccLength, ecc);
        for (int k = 0; k < eccLength; ++k)
            out[dataTotal + k * blocks + b] = ecc[k];
        blockStart += length;
    }
    return dataTotal + eccLength * blocks;
}

}  // namespace QrErrorCorrection

#pragma once

#include <cstdint>

// Reed-Solomon error correction of QR Code symbols over GF(256) with the field polynomial
// x^8 + x^4 + x^3 + x^2 + 1, generator roots alpha^0 .. alpha^(n-1).
namespace QrErrorCorrection {

constexpr int kMaxEccPerBlock = 30;

// Appends the block's n error-correction codewords (the remainder of data(x) * x^n divided by the
// generator) to ecc. n is 1..30.
void ComputeBlockEcc(const uint8_t* data, int dataCount, int n, uint8_t* ecc);

// Splits the data codewords of the version and level into its blocks, computes each block's
// error correction and writes all codewords in transmission order (data codeword k of every
// block in turn, then error-correction codeword k of every block in turn). Returns the number of
// codewords written (the version's total), 0 for an invalid version or level.
int InterleaveWithEcc(const uint8_t* data, int version, int level, uint8_t* out);

}  // namespace QrErrorCorrection

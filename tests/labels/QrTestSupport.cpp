/*
 * Support routines for the QR tests: a scratch directory per test, decoding a finished symbol with
 * the zbarimg command, and a penalty score computed straight from the module values.
 * DecodeWithZbar works in a fixed order: it sizes the raster, renders it, writes a greyscale PNG
 * and then hands the file to DecodeFileWithZbar, and any failed step gives nullopt.
 * ReferencePenalty adds per-line run and finder-like pattern penalties over every row and column,
 * then same-colour 2×2 blocks, then a term for the dark/light balance.
 */
#include "QrTestSupport.h"

#include "labels/PngImageWriter.h"
#include "labels/QrSymbolEncoder.h"
#include "labels/QrSymbolRaster.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <vector>

namespace QrTestSupport {

std::string MakeScratchDirectory()
{
    // Needs a running test; the suite and test names give the directory name.
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string(test->test_suite_name()) + "." + test->name();
    // Parameterised test names contain '/', which would otherwise create nested directories.
    for (char& c : name)
        if (c == '/')
            c = '_';
    const std::filesystem::path dir = std::filesystem::path(VEXMUND_BINARY_DIR) / "test-scratch" / "labels" / name;
    // Cleared first so files from an earlier run of the same test never remain.
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    return dir.string();
}

std::optional<std::string> DecodeWithZbar(const CQrSymbolEncoder& encoder, const std::string& pngPath, bool utf8)
{
    constexpr int kBorder = 4;
    constexpr int kScale = 4;
    const int side = QrRasterSide(encoder, kBorder, kScale);
    // A side of 0 means there is nothing to render.
    if (side == 0)
        return std::nullopt;
    // One byte per pixel; the row stride passed on is the side itself.
    std::vector<uint8_t> pixels(static_cast<size_t>(side) * side);
    RenderQrRaster(encoder, kBorder, kScale, pixels.data(), side);
    if (!WriteGreyPng(pngPath, pixels.data(), side, side, side))
        return std::nullopt;

    return DecodeFileWithZbar(pngPath, utf8);
}

bool ZbarAvailable()
{
    return std::system("zbarimg --version >/dev/null 2>&1") == 0;
}

std::optional<std::string> DecodeFileWithZbar(const std::string& imagePath, bool utf8)
{
    // Only the QR reader: the other symbologies occasionally "find" a linear code in the
    // modules of a large symbol and print its digits as well.
    const std::string command = std::string("zbarimg --nodbus --quiet --raw -Sdisable -Sqrcode.enable ") +
                                (utf8 ? "" : "-Sbinary ") + "'" + imagePath + "' 2>/dev/null";
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr)
        return std::nullopt;
    std::string output;
    char buffer[4096];
    size_t got;
    while ((got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
        output.append(buffer, got);
    const int status = pclose(pipe);
    // A nonzero exit status, as when nothing is decoded, gives nullopt.
    if (status != 0)
        return std::nullopt;
    // Only text output loses its final newline; binary output is returned byte for byte.
    if (utf8 && !output.empty() && output.back() == '\n')
        output.pop_back();
    return output;
}

namespace {

bool Dark(const CQrSymbolEncoder& e, int x, int y)
{
    return e.Module(x, y) == 0;
}

// module k of line `index`, rows when horizontal, else columns; outside counts as light
bool LineDark(const CQrSymbolEncoder& e, bool horizontal, int index, int k)
{
    const int n = e.SymbolSize();
    // Modules outside the symbol count as light, so runs and patterns at the edges see a light
    // border.
    if (k < 0 || k >= n)
        return false;
    return horizontal ? Dark(e, k, index) : Dark(e, index, k);
}

int LinePenalty(const CQrSymbolEncoder& e, bool horizontal, int index)
{
    const int n = e.SymbolSize();
    int penalty = 0;
    int runStart = 0;
    // A run closes at a colour change or at the end of the line; a run of 5 adds 3 and a run of 7
    // adds 5.
    for (int k = 1; k <= n; ++k) {
        if (k == n || LineDark(e, horizontal, index, k) != LineDark(e, horizontal, index, runStart)) {
            const int length = k - runStart;
            if (length >= 5)
                penalty += length - 2;
            runStart = k;
        }
    }
    // Dark, light, three dark, light, dark: the 1:1:3:1:1 finder-like sequence.
    static const bool kPattern[7] = {true, false, true, true, true, false, true};
    for (int p = 0; p + 7 <= n; ++p) {
        bool match = true;
        for (int j = 0; j < 7 && match; ++j)
            match = LineDark(e, horizontal, index, p + j) == kPattern[j];
        // The match must have light modules directly on both sides; it then scores when four light
        // modules lie on either side, and positions outside the symbol count as light.
        if (!match || LineDark(e, horizontal, index, p - 1) || LineDark(e, horizontal, index, p + 7))
            continue;
        bool before = true;
        bool after = true;
        for (int j = 1; j <= 4; ++j) {
            before = before && !LineDark(e, horizontal, index, p - j);
            after = after && !LineDark(e, horizontal, index, p + 6 + j);
        }
        if (before || after)
            penalty += 40;
    }
    return penalty;
}

}  // namespace

int ReferencePenalty(const CQrSymbolEncoder& e)
{
    const int n = e.SymbolSize();
    int penalty = 0;
    for (int i = 0; i < n; ++i)
        penalty += LinePenalty(e, true, i) + LinePenalty(e, false, i);
    // Each overlapping 2×2 block of one colour adds 3, so a uniform 3×3 area holds four blocks and
    // adds 12.
    for (int y = 0; y + 1 < n; ++y) {
        for (int x = 0; x + 1 < n; ++x) {
            const bool c = Dark(e, x, y);
            if (Dark(e, x + 1, y) == c && Dark(e, x, y + 1) == c && Dark(e, x + 1, y + 1) == c)
                penalty += 3;
        }
    }
    int light = 0;
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x)
            light += Dark(e, x, y) ? 0 : 1;
    // Integer percentage of light modules, penalised 10 per full step of 5 away from 50, e.g. 200
    // light of 441 gives 45%, deviation 5, penalty 10.
    const int deviation = std::abs(50 - (100 * light) / (n * n));
    return penalty + 10 * (deviation / 5);
}

}  // namespace QrTestSupport

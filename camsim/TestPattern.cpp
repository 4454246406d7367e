/*
 * Paints the frames of the test video in planar YUV 4:2:0 with half-resolution chroma. Each frame
 * shows eight colour bars, a white bar that sweeps across and back once per loop, and a black band
 * at the top holding two lines of white text drawn in a 5x7 bitmap font. MakeYuvFrame creates a
 * black frame, and DrawTestPattern then paints it in place. ClockLabel formats the seconds shown
 * on the second text line.
 */
#include "camsim/TestPattern.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>

namespace vx::camsim {
namespace {

// 5 x 7 glyphs, one byte per row, bit 4 leftmost: the characters of addresses and times.
struct Glyph {
    char c;
    uint8_t rows[7];
};
constexpr Glyph Glyphs[] = {
    {'0', {0x0E, 0x11, 0x13, 0x15, 0x19, 0x11, 0x0E}}, {'1', {0x04, 0x0C, 0x04, 0x04, 0x04, 0x04, 0x0E}},
    {'2', {0x0E, 0x11, 0x01, 0x02, 0x04, 0x08, 0x1F}}, {'3', {0x1F, 0x02, 0x04, 0x02, 0x01, 0x11, 0x0E}},
    {'4', {0x02, 0x06, 0x0A, 0x12, 0x1F, 0x02, 0x02}}, {'5', {0x1F, 0x10, 0x1E, 0x01, 0x01, 0x11, 0x0E}},
    {'6', {0x06, 0x08, 0x10, 0x1E, 0x11, 0x11, 0x0E}}, {'7', {0x1F, 0x01, 0x02, 0x04, 0x08, 0x08, 0x08}},
    {'8', {0x0E, 0x11, 0x11, 0x0E, 0x11, 0x11, 0x0E}}, {'9', {0x0E, 0x11, 0x11, 0x0F, 0x01, 0x02, 0x0C}},
    {'.', {0x00, 0x00, 0x00, 0x00, 0x00, 0x0C, 0x0C}}, {':', {0x00, 0x0C, 0x0C, 0x00, 0x0C, 0x0C, 0x00}},
    {'-', {0x00, 0x00, 0x00, 0x1F, 0x00, 0x00, 0x00}},
};

// Characters outside the table return null; drawText still advances past them, which leaves a gap.
const uint8_t* glyphRows(char c)
{
    for (const Glyph& g : Glyphs)
        if (g.c == c)
            return g.rows;
    return nullptr; // drawn as a blank
}

// Y, U, V of white, yellow, cyan, green, magenta, red, blue, black.
constexpr uint8_t Bars[8][3] = {{235, 128, 128}, {210, 16, 146}, {170, 166, 16}, {145, 54, 34},
                                {106, 202, 222}, {81, 90, 240},  {41, 240, 110}, {16, 128, 128}};

// The rectangle is clipped to the frame, with its right and bottom edges computed before x0 and y0
// are clamped. The chroma range is widened to cover every chroma sample touched by an odd edge:
// for x0 = 3 and w = 2, luma columns 3..4 map to chroma columns 3/2 = 1 up to (5+1)/2 = 3,
// exclusive.
void fillRect(YuvFrame& f, int x0, int y0, int w, int h, uint8_t y, uint8_t u, uint8_t v)
{
    const int x1 = std::min(f.width, x0 + w), y1 = std::min(f.height, y0 + h);
    x0 = std::max(0, x0);
    y0 = std::max(0, y0);
    for (int row = y0; row < y1; ++row)
        std::memset(&f.y[static_cast<size_t>(row * f.width + x0)], y, static_cast<size_t>(std::max(0, x1 - x0)));
    const int cw = f.width / 2;
    for (int row = y0 / 2; row < (y1 + 1) / 2; ++row) {
        const size_t at = static_cast<size_t>(row * cw + x0 / 2);
        const size_t count = static_cast<size_t>(std::max(0, (x1 + 1) / 2 - x0 / 2));
        std::memset(&f.u[at], u, count);
        std::memset(&f.v[at], v, count);
    }
}

// Each set glyph bit paints a scale-by-scale white square. Cells are 6 * scale wide, which leaves
// one blank column between characters.
void drawText(YuvFrame& f, int x, int y, int scale, const std::string& text)
{
    for (char c : text) {
        if (const uint8_t* rows = glyphRows(c))
            for (int r = 0; r < 7; ++r)
                for (int b = 0; b < 5; ++b)
                    if (rows[r] & (0x10 >> b))
                        fillRect(f, x + b * scale, y + r * scale, scale, scale, 235, 128, 128);
        x += 6 * scale;
    }
}

} // namespace

YuvFrame MakeYuvFrame(int width, int height)
{
    YuvFrame f;
    f.width = width;
    f.height = height;
    // Luma 16 with chroma 128 is video-range black. Odd dimensions round the chroma planes down.
    f.y.assign(static_cast<size_t>(width * height), 16);
    f.u.assign(static_cast<size_t>((width / 2) * (height / 2)), 128);
    f.v.assign(f.u.size(), 128);
    return f;
}

void DrawTestPattern(YuvFrame& f, int index, int loopFrames, const std::string& address, const std::string& clock)
{
    // The bar width is rounded up so the eight bars reach the right edge; fillRect clips the
    // overshoot. For example, width 642 gives 81, and 8 * 81 = 648.
    const int barWidth = (f.width + 7) / 8;
    for (int i = 0; i < 8; ++i)
        fillRect(f, i * barWidth, 0, barWidth, f.height, Bars[i][0], Bars[i][1], Bars[i][2]);
    // A bar sweeping right and back once per loop.
    const int half = std::max(1, loopFrames / 2);
    // For example, loopFrames 50 gives half 25; index 30 gives phase 30 and sweep 50 - 30 = 20.
    // Phase 0 puts the bar at the left edge and phase 25 at the right edge.
    const int phase = index % (2 * half);
    const int sweep = phase < half ? phase : 2 * half - phase;
    const int bar = std::max(4, f.width / 20);
    fillRect(f, sweep * (f.width - bar) / half, 0, bar, f.height, 235, 128, 128);
    // Text scales with height: 144 rows or fewer give 1 and 720 rows give 5. A text line is 9
    // scaled rows, made of 7 glyph rows and 2 of spacing.
    const int scale = std::max(1, f.height / 144);
    const int line = 9 * scale;
    // The black band is painted over the bars and the sweep so that the white text stays readable.
    fillRect(f, 0, 0, f.width, 2 * line + 3 * scale, 16, 128, 128);
    drawText(f, 2 * scale, scale, scale, address);
    drawText(f, 2 * scale, scale + line, scale, clock);
}

std::string ClockLabel(int64_t civilSeconds)
{
    const std::time_t seconds = static_cast<std::time_t>(civilSeconds);
    std::tm t{};
    // gmtime_r is POSIX, so the label is UTC and carries no zone suffix.
    gmtime_r(&seconds, &t);
    char text[64];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", t.tm_year + 1900, t.tm_mon + 1, t.tm_mday,
                  t.tm_hour, t.tm_min, t.tm_sec);
    return text;
}

} // namespace vx::camsim

// Where a label's lines go (LayOutLabelLines), with a width rule the cases can count by hand:
// every character is as wide as the font is high.
#include "labels/LabelLayout.h"

#include <gtest/gtest.h>

using namespace vx::labels;

namespace {

double SquareGlyphs(const QString& text, int pixels)
{
    return static_cast<double>(text.size()) * pixels;
}

// A 400 x 300 label with the code at (230, 50)-(380, 200): bands of 30 from y 60, text from
// x 20; a band beside the code is 200 wide (20 to 220), one below it 360 (20 to 380).
LabelFrame PrintFrame()
{
    LabelFrame frame;
    frame.label = QRect(0, 0, 400, 300);
    frame.code = QRect(230, 50, 150, 150);
    frame.textLeft = 20;
    frame.firstTop = 60;
    frame.bandHeight = 30;
    frame.codeGap = 10;
    frame.largestPixels = 229;
    frame.smallestPixels = 22;
    return frame;
}

QStringList Texts(const LabelLayout& layout)
{
    QStringList texts;
    for (const PlacedLine& line : layout.lines)
        texts << line.text;
    return texts;
}

}  // namespace

TEST(LabelLayoutTest, BandsBesideTheCodeEndBeforeItAndOthersRunToTheMargin)
{
    const std::vector<QRect> bands = LabelBandsOf(PrintFrame(), 30);
    ASSERT_EQ(bands.size(), 8u);
    for (size_t k = 0; k < bands.size(); ++k) {
        EXPECT_EQ(bands[k].top(), 60 + 30 * static_cast<int>(k));
        EXPECT_EQ(bands[k].left(), 20);
        EXPECT_EQ(bands[k].left() + bands[k].width(), k <= 4 ? 220 : 380) << k;
        EXPECT_FALSE(bands[k].intersects(PrintFrame().code)) << k;
    }
    LabelFrame noCode = PrintFrame();
    noCode.code = QRect();
    for (const QRect& band : LabelBandsOf(noCode, 30))
        EXPECT_EQ(band.left() + band.width(), 380);
}

TEST(LabelLayoutTest, TheFontShrinksThenLinesBreakBetweenCaptionAndValue)
{
    struct Case {
        const char* name;
        QStringList lines;
        int pixels;
        QStringList placed;
        std::vector<int> tops;
    } cases[] = {
        // The largest font that fits a band is 27 (12/13 of 30): 7 characters beside the code.
        {"short lines at full size", {"IP:1234", "ab"}, 27, {"IP:1234", "ab"}, {60, 90}},
        // 9 characters need 200/9 = 22: the font shrinks, nothing breaks.
        {"shrunk to fit", {"IP:123456", "ab"}, 22, {"IP:123456", "ab"}, {60, 90}},
        // 10 characters fit no size of at least 22 beside the code: the caption goes first,
        // the value whole on the next band, at the largest size that lets every piece fit.
        {"caption and value", {"IP:1234567"}, 27, {"IP:", "1234567"}, {60, 90}},
        {"broken at a space", {"U/P:admin 739105"}, 27, {"U/P:", "admin", "739105"}, {60, 90, 120}},
        // Below the code a band is 360 wide: 13 characters fit there at 27.
        {"whole below the code",
         {"a", "b", "c", "d", "e", "U/P:admin 739"},
         27,
         {"a", "b", "c", "d", "e", "U/P:admin 739"},
         {60, 90, 120, 150, 180, 210}},
        {"full-width caption colon", {"云ID：QV8K2M5T7"}, 22, {"云ID：", "QV8K2M5T7"}, {60, 90}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const LabelLayout layout = LayOutLabelLines(c.lines, PrintFrame(), SquareGlyphs);
        EXPECT_TRUE(layout.complete);
        EXPECT_EQ(layout.pixelSize, c.pixels);
        EXPECT_EQ(Texts(layout), c.placed);
        std::vector<int> tops;
        for (const PlacedLine& line : layout.lines) {
            tops.push_back(line.box.top());
            EXPECT_FALSE(line.box.intersects(PrintFrame().code)) << line.text.toStdString();
            EXPECT_LE(SquareGlyphs(line.text, layout.pixelSize), line.box.width()) << line.text.toStdString();
        }
        EXPECT_EQ(tops, c.tops);
    }
}

TEST(LabelLayoutTest, MoreLinesThanBandsMoveTheBandsCloserBeforeAnythingIsLost)
{
    // Nine one-letter lines: eight bands of 30 hold eight, so the bands close up.
    const QStringList nine{"a", "b", "c", "d", "e", "f", "g", "h", "i"};
    const LabelLayout closer = LayOutLabelLines(nine, PrintFrame(), SquareGlyphs);
    EXPECT_TRUE(closer.complete);
    EXPECT_EQ(Texts(closer), nine);
    EXPECT_GE(closer.pixelSize, 22);
    for (size_t k = 1; k < closer.lines.size(); ++k)
        EXPECT_GE(closer.lines[k].box.top(), closer.lines[k - 1].box.top() + closer.lines[k - 1].box.height());
    EXPECT_LE(closer.lines.back().box.top() + closer.lines.back().box.height(), 300);

    // A value longer than any band is broken inside only as the last resort, at the smallest size.
    const LabelLayout broken = LayOutLabelLines({"ABCDEFGHIJKLMNOPQRSTUVWXYZ"}, PrintFrame(), SquareGlyphs);
    EXPECT_TRUE(broken.complete);
    EXPECT_EQ(broken.pixelSize, 22);
    EXPECT_EQ(Texts(broken).join(QString()), "ABCDEFGHIJKLMNOPQRSTUVWXYZ");

    // What no band can take is left out and said so, never drawn over the code.
    QStringList many;
    for (int k = 0; k < 40; ++k)
        many << QStringLiteral("line %1").arg(k);
    const LabelLayout partial = LayOutLabelLines(many, PrintFrame(), SquareGlyphs);
    EXPECT_FALSE(partial.complete);
    EXPECT_FALSE(partial.lines.empty());
    for (const PlacedLine& line : partial.lines)
        EXPECT_FALSE(line.box.intersects(PrintFrame().code));
}

TEST(LabelLayoutTest, PointsBecomeDeviceUnitsAndTheLeastSizeIsNeverUndercut)
{
    EXPECT_EQ(PixelsForPoints(65, 254), 229);
    EXPECT_EQ(LeastPixelsForPoints(6, 254), 22);  // 21.17 rounded up
    EXPECT_EQ(LeastPixelsForPoints(6, 96), 8);
    EXPECT_GE(LeastPixelsForPoints(6, 254) * 72.0 / 254, 6.0);
}

/*
 * Builds the privacy-mask page as a grid: a header row of X, Y, W and H, then four area rows of
 * four number boxes. Each box is bound to one field of mask.areas. MakeTable computes the grid at
 * compile time, and FieldOf gives the box ids 40 to 55 in area-major order. "清除" writes 0 into
 * every box and zeroes the record's areas.
 */
#include "config/editor/CMediaPrivacyCoverDlg.h"

#include "resources/StringIds.h"
#include "settings/ConfigSettings.h"

#include <QLineEdit>
#include <QPushButton>

#include <array>

namespace vx::config::editor {

using namespace layout;
using K = PageCtl;
using P = CMediaPrivacyCoverDlg;

namespace {

// Column x is 70 + value * 62, so the H column starts at 256.
constexpr int kValueX = 70, kValueWidth = 56, kValueStep = 62;
constexpr const char* kHeaders[P::kValuesPerArea] = {"X", "Y", "W", "H"};
constexpr uint32_t kAreaCaptions[P::kAreas] = {ids::MaskArea1, ids::MaskArea2, ids::MaskArea3, ids::MaskArea4};

constexpr std::size_t kFixedLines = 4;
// 4 fixed controls + 4 headers + 4 areas * (1 caption + 4 boxes) = 28 slots.
constexpr std::size_t kLineCount = kFixedLines + P::kValuesPerArea + P::kAreas * (1 + P::kValuesPerArea);

// Row 0 holds the column headers, rows 1 to 4 the areas, row 5 the buttons.
constexpr std::array<PageControl, kLineCount> MakeTable()
{
    std::array<PageControl, kLineCount> t = {{
        {P::Frame, K::Group, 0, nullptr, kFrameX, kFrameY, kFrameWidth, RowY(5) + kButtonHeight + 8},
        {CConfigPage::kApplyBoxId, K::Check, ids::MediaMaskTitle, nullptr, kApplyX, kApplyY, 200, 10},
        {P::Clear, K::Button, ids::MaskClear, nullptr, kValueX, RowY(5), kButtonWidth, kButtonHeight},
        {CConfigPage::kSaveButtonId, K::Button, ids::Save, nullptr, kValueX + kValueStep, RowY(5), kButtonWidth,
         kButtonHeight},
    }};
    std::size_t at = kFixedLines;
    // The header captions come from kHeaders as plain text, not from string ids.
    for (int value = 0; value < P::kValuesPerArea; ++value)
        t[at++] = {P::Header + value, K::Label, 0, kHeaders[value], kValueX + value * kValueStep, CaptionY(0),
                   kValueWidth, 8};
    for (int area = 0; area < P::kAreas; ++area) {
        // Area captions get ids 30 to 33 and sit on grid row area + 1, below the headers.
        t[at++] = {P::AreaLabel + area, K::Label, kAreaCaptions[area], nullptr, kCaptionX, CaptionY(area + 1), 52, 8};
        for (int value = 0; value < P::kValuesPerArea; ++value)
            t[at++] = {P::FieldOf(area, value), K::Digits, 0, nullptr, kValueX + value * kValueStep, RowY(area + 1),
                       kValueWidth, kRowHeight};
    }
    return t;
}

constexpr auto kTable = MakeTable();

} // namespace

CMediaPrivacyCoverDlg::CMediaPrivacyCoverDlg(PageContext context, QWidget* parent)
    : CConfigPage(kPageNumber, context, parent)
{
    build(kTable);
    settings::MaskSettings& mask = block().mask;
    // Value indices 0 to 3 bind PosX, PosY, Width and Height, matching the X, Y, W, H header
    // order.
    for (int area = 0; area < kAreas; ++area) {
        settings::MaskArea& a = mask.areas[area];
        bindNumber(FieldOf(area, 0), &a.PosX);
        bindNumber(FieldOf(area, 1), &a.PosY);
        bindNumber(FieldOf(area, 2), &a.Width);
        bindNumber(FieldOf(area, 3), &a.Height);
    }
    connect(control<QPushButton>(Clear), &QPushButton::clicked, this, &CMediaPrivacyCoverDlg::clearAreas);
}

// Each box shows "0" and so stores 0; the record is zeroed as well, for a box that already
// showed "0" and so reports no change.
void CMediaPrivacyCoverDlg::clearAreas()
{
    for (int area = 0; area < kAreas; ++area)
        for (int value = 0; value < kValuesPerArea; ++value)
            control<QLineEdit>(FieldOf(area, value))->setText(QStringLiteral("0"));
    // Each area is value-initialised, which sets all four fields to zero.
    for (settings::MaskArea& area : block().mask.areas)
        area = {};
}

} // namespace vx::config::editor

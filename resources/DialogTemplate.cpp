/*
 * Builds dialog widgets from control tables. DialogUnits turns a font into the two base units and
 * converts dialog units with rounding. CreateControls makes or adopts one widget per table row and
 * places it. ApplyCaptions, given the same table and the map CreateControls returned, later sets
 * the captions again from the active string table.
 */
#include "resources/DialogTemplate.h"

#include "resources/StringTables.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

namespace vx::res {

DialogUnits::DialogUnits(const QFont& font)
{
    const QFontMetrics metrics(font);
    const int letters = metrics.horizontalAdvance(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
    // The width of the 52 letters over 26 is twice the average, and +1 then /2 rounds it: 364
    // pixels gives 14, then (14 + 1) / 2 = 7. Both units are at least 1.
    m_baseX = std::max(1, (letters / 26 + 1) / 2);
    m_baseY = std::max(1, metrics.height());
}

// Adding half the divisor rounds to the nearest pixel: with a base of 7, 600 dlu gives (4200 + 2)
// / 4 = 1050 pixels.
int DialogUnits::toPixelsX(int dlu) const { return (dlu * m_baseX + 2) / 4; }
int DialogUnits::toPixelsY(int dlu) const { return (dlu * m_baseY + 4) / 8; }

QRect DialogUnits::toPixels(int x, int y, int width, int height) const
{
    return {toPixelsX(x), toPixelsY(y), toPixelsX(width), toPixelsY(height)};
}

QFont DialogFont()
{
    QFont font(QStringLiteral("Arial"));
    font.setPointSize(9);
    return font;
}

namespace {

QString captionOf(const ControlSpec& spec)
{
    // A null template text gives an empty caption.
    return spec.captionId ? LoadText(spec.captionId) : QString::fromUtf8(spec.templateText ? spec.templateText : "");
}

QWidget* createWidget(QWidget* parent, const ControlSpec& spec)
{
    const QString caption = captionOf(spec);
    switch (spec.kind) {
    case ControlKind::GroupBox: return new QGroupBox(caption, parent);
    case ControlKind::Button: return new QPushButton(caption, parent);
    case ControlKind::Label: return new QLabel(caption, parent);
    case ControlKind::CheckBox: return new QCheckBox(caption, parent);
    case ControlKind::Radio: return new QRadioButton(caption, parent);
    case ControlKind::ComboBox: return new QComboBox(parent);
    case ControlKind::Edit: return new QLineEdit(parent);
    case ControlKind::List: return nullptr;
    }
    return nullptr;
}

} // namespace

std::unordered_map<int, QWidget*> CreateControls(QWidget* parent, std::span<const ControlSpec> controls,
                                                 const DialogUnits& units,
                                                 const std::unordered_map<int, QWidget*>& lists)
{
    std::unordered_map<int, QWidget*> widgets;
    for (const ControlSpec& spec : controls) {
        QWidget* widget = nullptr;
        // A list whose id the caller did not pass is skipped; one that was passed is moved under
        // `parent`.
        if (spec.kind == ControlKind::List) {
            const auto it = lists.find(spec.id);
            widget = it == lists.end() ? nullptr : it->second;
            if (widget)
                widget->setParent(parent);
        } else {
            widget = createWidget(parent, spec);
        }
        if (!widget)
            continue;
        QRect rect = units.toPixels(spec.x, spec.y, spec.width, spec.height);
        // A combo box's template height includes its drop-down list; the closed box takes
        // its natural height.
        if (spec.kind == ControlKind::ComboBox)
            rect.setHeight(std::min(rect.height(), widget->sizeHint().height()));
        widget->setGeometry(rect);
        widget->setObjectName(QString::number(spec.id));
        // Visibility is set for every widget, so a hidden entry stays hidden when the dialog is
        // shown.
        widget->setVisible(!spec.hidden);
        // lower moves the box under every sibling, including those created before it.
        if (spec.kind == ControlKind::GroupBox)
            widget->lower();
        // Ids below 0 or 65535 (static labels) may repeat; the first one keeps the key.
        widgets.emplace(spec.id, widget);
    }
    return widgets;
}

void ApplyCaptions(std::span<const ControlSpec> controls, const std::unordered_map<int, QWidget*>& widgets)
{
    for (const ControlSpec& spec : controls) {
        // Entries with only template text keep what they were created with. Edits and combo boxes
        // get no caption, since the type checks below skip them.
        if (!spec.captionId)
            continue;
        const auto it = widgets.find(spec.id);
        if (it == widgets.end())
            continue;
        const QString caption = LoadText(spec.captionId);
        // QAbstractButton covers push buttons, check boxes and radio buttons alike.
        if (auto* button = qobject_cast<QAbstractButton*>(it->second))
            button->setText(caption);
        else if (auto* label = qobject_cast<QLabel*>(it->second))
            label->setText(caption);
        else if (auto* group = qobject_cast<QGroupBox*>(it->second))
            group->setTitle(caption);
    }
}

} // namespace vx::res

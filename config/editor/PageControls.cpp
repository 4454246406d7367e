/*
 * Turns a page's control table into widgets in two passes. In the first pass, each line becomes a
 * template spec, and lines the dialog-template helper cannot build (ControlKind::List) get a
 * widget made here or taken from `custom` by id. The helper then creates every control under the
 * page. In the second pass, the text boxes the helper returned are adjusted for the password,
 * digits and read-only kinds.
 */
#include "config/editor/PageControls.h"

#include "config/editor/FieldBindings.h"
#include "resources/DialogTemplate.h"

#include <QDateTimeEdit>
#include <QLineEdit>
#include <QSlider>
#include <QTimeEdit>

#include <vector>

namespace vx::config::editor {

namespace {

using res::ControlKind;

// The dialog-template kind of a table line; List means "created here and passed in".
ControlKind TemplateKind(PageCtl kind)
{
    // All four text-box kinds map to Edit so that the helper builds a plain line edit; their
    // differences are applied after creation. Time, DateTime, Slider and Custom map to List.
    switch (kind) {
    case PageCtl::Group: return ControlKind::GroupBox;
    case PageCtl::Label: return ControlKind::Label;
    case PageCtl::Check: return ControlKind::CheckBox;
    case PageCtl::Button: return ControlKind::Button;
    case PageCtl::Combo: return ControlKind::ComboBox;
    case PageCtl::Text:
    case PageCtl::Password:
    case PageCtl::Digits:
    case PageCtl::ReadOnly: return ControlKind::Edit;
    case PageCtl::Time:
    case PageCtl::DateTime:
    case PageCtl::Slider:
    case PageCtl::Custom: return ControlKind::List;
    }
    // Reached only for a value outside the enumerators.
    return ControlKind::List;
}

QWidget* CreateOwnKind(const PageControl& line, const std::unordered_map<int, QWidget*>& custom)
{
    switch (line.kind) {
    case PageCtl::Time: {
        auto* edit = new QTimeEdit;
        edit->setDisplayFormat(QStringLiteral("HH:mm:ss"));
        return edit;
    }
    case PageCtl::DateTime: {
        auto* edit = new QDateTimeEdit;
        edit->setDisplayFormat(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        return edit;
    }
    case PageCtl::Slider: return new QSlider(Qt::Horizontal);
    // A Custom line whose id is missing from `custom` yields nullptr, so nothing enters `own` for
    // it.
    case PageCtl::Custom: {
        const auto it = custom.find(line.id);
        return it == custom.end() ? nullptr : it->second;
    }
    default: return nullptr;
    }
}

} // namespace

std::unordered_map<int, QWidget*> CreatePageControls(QWidget* page, std::span<const PageControl> table,
                                                     const res::DialogUnits& units,
                                                     const std::unordered_map<int, QWidget*>& custom)
{
    std::vector<res::ControlSpec> specs;
    std::unordered_map<int, QWidget*> own;
    specs.reserve(table.size());
    for (const PageControl& line : table) {
        const ControlKind kind = TemplateKind(line.kind);
        // Own widgets go into `own` by id, but every line, own or not, still gets a spec carrying
        // its caption and place.
        if (kind == ControlKind::List)
            if (QWidget* widget = CreateOwnKind(line, custom))
                own.emplace(line.id, widget);
        specs.push_back({line.id, kind, line.captionId, line.text, line.x, line.y, line.width, line.height, line.hidden});
    }
    std::unordered_map<int, QWidget*> widgets = res::CreateControls(page, specs, units, own);
    for (const PageControl& line : table) {
        const auto it = widgets.find(line.id);
        // qobject_cast gives nullptr for any widget that is not a QLineEdit, so only text boxes
        // reach the adjustments below; plain Text lines pass through unchanged.
        auto* edit = it == widgets.end() ? nullptr : qobject_cast<QLineEdit*>(it->second);
        if (!edit)
            continue;
        if (line.kind == PageCtl::Password)
            edit->setEchoMode(QLineEdit::Password);
        else if (line.kind == PageCtl::Digits)
            AcceptDigitKeysOnly(edit);
        else if (line.kind == PageCtl::ReadOnly)
            edit->setReadOnly(true);
    }
    return widgets;
}

} // namespace vx::config::editor

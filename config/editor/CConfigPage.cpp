/*
 * Builds the shared frame every editor page uses. The constructor fixes the page size from the
 * dialog font, and the subclass then calls build to create its control table, hook up the apply
 * check box and "保存", and bind fields through the helpers. The helpers pair each control with a
 * field of the settings block that the file owns. Filling lists, setting ranges and showing
 * initial choices all run inside withoutStoring, so only the user's edits reach the record. Reload
 * and the apply handler keep the box, the record's apply flag and the host's tree in step.
 */
#include "config/editor/CConfigPage.h"

#include "config/editor/EditorPages.h"
#include "platform/UserPrompts.h"
#include "resources/DialogTemplate.h"
#include "resources/StringIds.h"
#include "resources/StringTables.h"
#include "settings/SettingsFile.h"

#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QTimeEdit>

namespace vx::config::editor {

using res::LoadText;

CConfigPage::CConfigPage(int number, PageContext context, QWidget* parent)
    : QWidget(parent), m_number(number), m_context(context)
{
    // The font is set first because the dialog units that size the page are measured from it.
    setFont(res::DialogFont());
    const res::DialogUnits units(font());
    setFixedSize(units.toPixelsX(kWidthDlu), units.toPixelsY(kHeightDlu));
}

void CConfigPage::build(std::span<const PageControl> table, const std::unordered_map<int, QWidget*>& custom)
{
    // The apply and save handlers are connected only when the table contains those ids.
    m_controls = CreatePageControls(this, table, res::DialogUnits(font()), custom);
    if (QCheckBox* apply = applyBox())
        connect(apply, &QCheckBox::clicked, this, &CConfigPage::onApplyClicked);
    if (QPushButton* button = saveButton())
        connect(button, &QPushButton::clicked, this, &CConfigPage::save);
}

// Every page edits the same block owned by the settings file, so a bound change lands in it
// directly.
settings::ConfigSettings& CConfigPage::block() const { return m_context.file.settings(); }

QCheckBox* CConfigPage::applyBox() const { return control<QCheckBox>(kApplyBoxId); }
QPushButton* CConfigPage::saveButton() const { return control<QPushButton>(kSaveButtonId); }

void CConfigPage::reload()
{
    m_bindings.loadAll();
    // setChecked does not emit clicked, so reloading never reruns the apply handler or notifies
    // the host.
    if (QCheckBox* apply = applyBox())
        apply->setChecked(ApplyFlag(block(), m_number) != 0);
    applyRules();
}

void CConfigPage::setApply(bool state)
{
    if (QCheckBox* apply = applyBox())
        apply->setChecked(state);
    // Called directly, since the setChecked above emits no clicked signal.
    onApplyClicked(state);
}

// The apply handler: the flag into the record, then the editor's tree.
void CConfigPage::onApplyClicked(bool state)
{
    // The flag lives in the block, so it is written to disk with the next save of any page.
    ApplyFlag(block(), m_number) = state ? 1 : 0;
    // The host is optional; without one, only the record changes.
    if (m_context.host)
        m_context.host->pageApplyChanged(m_number, state);
}

void CConfigPage::save()
{
    // A failed check writes nothing and shows no outcome; the page has already told the user why.
    if (!checkBeforeSave())
        return;
    prepareSave();
    // The whole block is written, not only this page. Any result other than kSettingsSaved shows
    // the failure text.
    const int result = m_context.file.SaveSettings();
    m_context.prompts.showMessage(LoadText(result == settings::kSettingsSaved ? savedTextId() : saveFailedTextId()),
                                  LoadText(ids::AppTitle));
}

uint32_t CConfigPage::savedTextId() const { return ids::SaveSucceeded; }
uint32_t CConfigPage::saveFailedTextId() const { return ids::SaveFailed; }

void CConfigPage::keyPressEvent(QKeyEvent* event)
{
    // Escape never closes the editor from a page.
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

// ---- binding helpers -----------------------------------------------------------------------

void CConfigPage::fillList(int comboId, std::span<const uint32_t> entryIds)
{
    QComboBox* combo = control<QComboBox>(comboId);
    Q_ASSERT(combo);
    // Adding the first item moves the current index, and that must not be stored into the field.
    m_bindings.withoutStoring([&] {
        for (uint32_t id : entryIds)
            combo->addItem(LoadText(id));
    });
}

FieldBinding& CConfigPage::bindChoice(int comboId, int32_t* field, std::span<const uint32_t> entryIds)
{
    fillList(comboId, entryIds);
    // The entries come first, so the binding starts with a filled list.
    return m_bindings.add<ChoiceBinding>(control<QComboBox>(comboId), field);
}

void CConfigPage::showInitialChoice(int comboId, int index)
{
    // The shown index is not written, so the field keeps its value until the user picks.
    m_bindings.withoutStoring([&] { control<QComboBox>(comboId)->setCurrentIndex(index); });
}

FieldBinding& CConfigPage::bindNumber(int editId, int32_t* field)
{
    QLineEdit* edit = control<QLineEdit>(editId);
    Q_ASSERT(edit);
    return m_bindings.add<NumberBinding>(edit, field);
}

FieldBinding& CConfigPage::bindTextField(int editId, char* field, std::size_t size)
{
    QLineEdit* edit = control<QLineEdit>(editId);
    Q_ASSERT(edit);
    // The size carries the field's array length from bindText, bounding the copy into the record.
    return m_bindings.add<TextBinding>(edit, field, size);
}

FieldBinding& CConfigPage::bindTime(int timeId, int32_t* hour, int32_t* minute, int32_t* second)
{
    QTimeEdit* edit = control<QTimeEdit>(timeId);
    Q_ASSERT(edit);
    return m_bindings.add<TimeBinding>(edit, hour, minute, second);
}

FieldBinding& CConfigPage::bindCheck(int boxId, int32_t* field)
{
    // Taken as QAbstractButton, so any checkable button in the table can be bound.
    QAbstractButton* box = control<QAbstractButton>(boxId);
    Q_ASSERT(box);
    return m_bindings.add<CheckBinding>(box, field);
}

FieldBinding& CConfigPage::bindSlider(int sliderId, int boxId, int32_t* field, int minimum, int maximum)
{
    QSlider* slider = control<QSlider>(sliderId);
    QLineEdit* box = control<QLineEdit>(boxId);
    Q_ASSERT(slider && box);
    // Setting the range can clamp the slider value, and that change must not be stored.
    m_bindings.withoutStoring([&] { slider->setRange(minimum, maximum); });
    return m_bindings.add<SliderBinding>(slider, box, field);
}

void CConfigPage::setControlsEnabled(std::span<const int> ids, bool enabled)
{
    // Ids that are missing from the table are skipped.
    for (int id : ids)
        if (QWidget* widget = controlWidget(id))
            widget->setEnabled(enabled);
}

} // namespace vx::config::editor

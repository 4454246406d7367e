#pragma once
// The base of every editor page: the page number, the controls of its table, the bindings of
// its record's fields, the apply check box with its handler, "保存", and Escape swallowed.
// A page subclass lays out its control table, binds each control to its field and adds only
// what is its own: entry lists, initial choices, enabling rules, checks before saving.
// docs/config-editor.md "How a page is built" walks through one.

#include "config/editor/FieldBindings.h"
#include "config/editor/PageControls.h"

#include <QWidget>

#include <cstdint>
#include <span>
#include <unordered_map>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;

namespace vx::platform {
class UserPrompts;
}
namespace vx::settings {
class SettingsFile;
struct ConfigSettings;
}

namespace vx::config::editor {

// What the pages tell the editor: a page's apply flag changed through its check box.
class PageHost {
public:
    virtual ~PageHost() = default;
    virtual void pageApplyChanged(int page, bool state) = 0;
};

struct PageContext {
    settings::SettingsFile& file;
    platform::UserPrompts& prompts;
    PageHost* host;  // may be null (a page on its own, in tests)
};

class CConfigPage : public QWidget {
    Q_OBJECT
public:
    // Identifiers every page table uses for its apply check box and its "保存" button.
    static constexpr int kApplyBoxId = 1;
    static constexpr int kSaveButtonId = 2;
    // The page area of the editor, in dialog units.
    static constexpr int kWidthDlu = 420;
    static constexpr int kHeightDlu = 300;

    CConfigPage(int number, PageContext context, QWidget* parent);

    // Every control from the record, the apply check box included, then the page's rules.
    void reload();
    // Ticks or clears the apply check box and runs the apply handler (store + tree).
    void setApply(bool state);
    QCheckBox* applyBox() const;
    QPushButton* saveButton() const;
    // "保存": the page's checks, then the whole block into "config.dat" and the outcome.
    void save();

    // A control of the page table by id; null for an unknown id or another class.
    template <typename T>
    T* control(int id) const
    {
        const auto it = m_controls.find(id);
        return it == m_controls.end() ? nullptr : qobject_cast<T*>(it->second);
    }
    QWidget* controlWidget(int id) const { return control<QWidget>(id); }

protected:
    // Creates the table's controls, binds the apply check box and connects "保存". Called by
    // the subclass constructor once, before it binds its fields.
    void build(std::span<const PageControl> table, const std::unordered_map<int, QWidget*>& custom = {});

    settings::ConfigSettings& block() const;
    BindingSet& bindings() { return m_bindings; }
    platform::UserPrompts& prompts() const { return m_context.prompts; }

    // Binding helpers for the usual controls of a table (ids of the table).
    FieldBinding& bindChoice(int comboId, int32_t* field, std::span<const uint32_t> entryIds);
    FieldBinding& bindNumber(int editId, int32_t* field);
    template <std::size_t N>
    FieldBinding& bindText(int editId, char (&field)[N])
    {
        return bindTextField(editId, field, N);
    }
    FieldBinding& bindTime(int timeId, int32_t* hour, int32_t* minute, int32_t* second);
    FieldBinding& bindCheck(int boxId, int32_t* field);
    FieldBinding& bindSlider(int sliderId, int boxId, int32_t* field, int minimum, int maximum);
    // Fills a list with entries of the string table.
    void fillList(int comboId, std::span<const uint32_t> entryIds);
    // Shows a list choice without writing it into the record (the page's initial choice).
    void showInitialChoice(int comboId, int index);
    // Enables or disables a group of controls.
    void setControlsEnabled(std::span<const int> ids, bool enabled);

    // After reload and after each change of a deciding control: enabling and visibility.
    virtual void applyRules() {}
    // Before "保存" writes: false stops the save (the page has told the user why).
    virtual bool checkBeforeSave() { return true; }
    // Just before the block is written (after the checks).
    virtual void prepareSave() {}
    // The texts of the outcome ("保存成功" / "保存失败" unless a page says otherwise).
    virtual uint32_t savedTextId() const;
    virtual uint32_t saveFailedTextId() const;

    void keyPressEvent(QKeyEvent* event) override;

private:
    FieldBinding& bindTextField(int editId, char* field, std::size_t size);
    void onApplyClicked(bool state);

    int m_number;
    PageContext m_context;
    BindingSet m_bindings;
    std::unordered_map<int, QWidget*> m_controls;
};

} // namespace vx::config::editor

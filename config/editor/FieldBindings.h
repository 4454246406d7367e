#pragma once
// Field bindings: one small object per page control that ties it to one field of the page's
// record. A binding loads the field into its control on reload and stores every change the
// user makes at once. While a page loads its controls (BindingSet::loading) no binding
// stores: a value the control cannot show (a list index outside the list, a time of
// 99:99:99) stays in the record until the user changes the control.

#include <QObject>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

class QAbstractButton;
class QComboBox;
class QLineEdit;
class QSlider;
class QTimeEdit;

namespace vx::config::editor {

// Storage rules shared by every page.
// The decimal number at the start of a text: "12abc" -> 12, "abc" -> 0, "" -> 0. Values past
// the 32-bit range stay at its largest value.
int32_t LeadingDecimal(const QString& text);
// A 256-byte text field as the page shows it (the field read up to its first zero, from the
// ANSI code page).
QString FieldToText(const char* field, std::size_t fieldSize);
// Stores a text into a fixed field in the ANSI code page: at most fieldSize - 1 bytes, never
// cut inside a double-byte character, the rest of the field zero-filled.
void TextToField(char* field, std::size_t fieldSize, const QString& text);

class BindingSet;

class FieldBinding {
public:
    explicit FieldBinding(BindingSet& set) : m_set(set) {}
    virtual ~FieldBinding() = default;
    FieldBinding(const FieldBinding&) = delete;
    FieldBinding& operator=(const FieldBinding&) = delete;
    // Record -> control, without storing.
    virtual void load() = 0;
    // Runs after every change the user made (after the value was stored): enabling rules.
    FieldBinding& onChange(std::function<void()> action);

protected:
    bool loading() const;
    void changed() const;

private:
    BindingSet& m_set;
    std::function<void()> m_onChange;
};

// A list that stores the chosen entry's index, or the value given for that entry
// (`values[index]`). A stored value that matches no entry shows no entry.
class ChoiceBinding final : public FieldBinding {
public:
    ChoiceBinding(BindingSet& set, QComboBox* combo, int32_t* field, std::vector<int32_t> values = {});
    void load() override;

private:
    QComboBox* m_combo;
    int32_t* m_field;
    std::vector<int32_t> m_values;
};

// A text box holding a number: stores the leading decimal number of its text on every change.
class NumberBinding final : public FieldBinding {
public:
    NumberBinding(BindingSet& set, QLineEdit* edit, int32_t* field);
    void load() override;

private:
    QLineEdit* m_edit;
    int32_t* m_field;
};

// A text box holding a text field (code page, at most 255 bytes).
class TextBinding final : public FieldBinding {
public:
    TextBinding(BindingSet& set, QLineEdit* edit, char* field, std::size_t fieldSize);
    void load() override;

private:
    QLineEdit* m_edit;
    char* m_field;
    std::size_t m_size;
};

// A time picker storing hour, minute and second as three integers. A stored time that is no
// time of day shows 00:00:00 and stays stored until the user picks a time.
class TimeBinding final : public FieldBinding {
public:
    TimeBinding(BindingSet& set, QTimeEdit* edit, int32_t* hour, int32_t* minute, int32_t* second);
    void load() override;

private:
    QTimeEdit* m_edit;
    int32_t* m_hour;
    int32_t* m_minute;
    int32_t* m_second;
};

// A check box storing 1 when ticked and 0 when not (any stored value other than 0 shows ticked).
class CheckBinding final : public FieldBinding {
public:
    CheckBinding(BindingSet& set, QAbstractButton* box, int32_t* field);
    void load() override;

private:
    QAbstractButton* m_box;
    int32_t* m_field;
};

// A slider with a read-only box beside it that shows its position. The position is stored on
// every change (dragging, keys, wheel), whether or not the page is visible.
class SliderBinding final : public FieldBinding {
public:
    SliderBinding(BindingSet& set, QSlider* slider, QLineEdit* box, int32_t* field);
    void load() override;

private:
    QSlider* m_slider;
    int32_t* m_field;
};

// The bindings of one page.
class BindingSet final {
public:
    template <typename Binding, typename... Args>
    Binding& add(Args&&... args)
    {
        auto binding = std::make_unique<Binding>(*this, std::forward<Args>(args)...);
        Binding& added = *binding;
        m_bindings.push_back(std::move(binding));
        return added;
    }
    // Loads every control from the record.
    void loadAll();
    // Runs `action` (which sets controls) with storing suspended: initial choices that a page
    // shows without writing them.
    void withoutStoring(const std::function<void()>& action);
    bool loading() const { return m_loading > 0; }

private:
    std::vector<std::unique_ptr<FieldBinding>> m_bindings;
    int m_loading = 0;
};

// Lets only digit keys into a text box (the "digits" number boxes). Pasted text still
// arrives; the binding stores its leading number.
void AcceptDigitKeysOnly(QLineEdit* edit);

} // namespace vx::config::editor

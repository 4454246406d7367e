/*
 * Ties Qt widgets to fields of the settings block. Each binding's load copies its field into the
 * widget. Its change signal copies the widget back into the field and runs the onChange action,
 * unless the owning BindingSet is loading. BindingSet::withoutStoring raises a counter around an
 * action so that signals fired meanwhile store nothing, and loadAll runs every load inside it.
 * Text passes through the platform code page, typed numbers through LeadingDecimal, and
 * AcceptDigitKeysOnly filters key presses on line edits.
 */
#include "config/editor/FieldBindings.h"

#include "platform/CodePage.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QSlider>
#include <QTime>
#include <QTimeEdit>

#include <algorithm>
#include <cstring>
#include <limits>

namespace vx::config::editor {

// Reads digits from the start up to the first non-digit and saturates: "12ab" gives 12, "" and
// "-5" give 0, "99999999999" gives 2147483647.
int32_t LeadingDecimal(const QString& text)
{
    // The int64 keeps value * 10 + 9 from overflowing before the clamp.
    int64_t value = 0;
    for (const QChar ch : text) {
        if (ch < QLatin1Char('0') || ch > QLatin1Char('9'))
            break;
        value = std::min<int64_t>(value * 10 + (ch.unicode() - '0'), std::numeric_limits<int32_t>::max());
    }
    return static_cast<int32_t>(value);
}

QString FieldToText(const char* field, std::size_t fieldSize)
{
    const std::u16string wide = platform::AnsiToWide(platform::FieldText(field, fieldSize));
    return QString::fromStdU16String(wide);
}

// A zero-size field is left untouched; otherwise at most fieldSize - 1 bytes are kept.
void TextToField(char* field, std::size_t fieldSize, const QString& text)
{
    if (fieldSize == 0)
        return;
    const std::string ansi = platform::WideToAnsi(text.toStdU16String());
    const std::size_t length = platform::AnsiPrefixLength(ansi, fieldSize - 1);
    platform::CopyToField(field, fieldSize, std::string_view(ansi).substr(0, length));
}

// ---- FieldBinding --------------------------------------------------------------------------

FieldBinding& FieldBinding::onChange(std::function<void()> action)
{
    m_onChange = std::move(action);
    return *this;
}

bool FieldBinding::loading() const { return m_set.loading(); }

void FieldBinding::changed() const
{
    if (m_onChange)
        m_onChange();
}

// ---- ChoiceBinding -------------------------------------------------------------------------

ChoiceBinding::ChoiceBinding(BindingSet& set, QComboBox* combo, int32_t* field, std::vector<int32_t> values)
    : FieldBinding(set), m_combo(combo), m_field(field), m_values(std::move(values))
{
    // With no value list the field stores the index; otherwise it stores the value at that index.
    // Index -1, sent when the selection is cleared, is ignored.
    QObject::connect(combo, &QComboBox::currentIndexChanged, combo, [this](int index) {
        if (loading() || index < 0)
            return;
        *m_field = m_values.empty() ? index : m_values.at(static_cast<std::size_t>(index));
        changed();
    });
}

void ChoiceBinding::load()
{
    // A value not found or past the list's count loads as -1 and clears the selection; with values
    // {5, 10} and field 10 the index is 1.
    int index = -1;
    if (m_values.empty()) {
        if (*m_field >= 0 && *m_field < m_combo->count())
            index = *m_field;
    } else {
        const auto it = std::find(m_values.begin(), m_values.end(), *m_field);
        if (it != m_values.end() && it - m_values.begin() < m_combo->count())
            index = static_cast<int>(it - m_values.begin());
    }
    m_combo->setCurrentIndex(index);
}

// ---- NumberBinding -------------------------------------------------------------------------

NumberBinding::NumberBinding(BindingSet& set, QLineEdit* edit, int32_t* field)
    : FieldBinding(set), m_edit(edit), m_field(field)
{
    QObject::connect(edit, &QLineEdit::textChanged, edit, [this](const QString& text) {
        if (loading())
            return;
        *m_field = LeadingDecimal(text);
        changed();
    });
}

void NumberBinding::load() { m_edit->setText(QString::number(*m_field)); }

// ---- TextBinding ---------------------------------------------------------------------------

TextBinding::TextBinding(BindingSet& set, QLineEdit* edit, char* field, std::size_t fieldSize)
    : FieldBinding(set), m_edit(edit), m_field(field), m_size(fieldSize)
{
    QObject::connect(edit, &QLineEdit::textChanged, edit, [this](const QString& text) {
        if (loading())
            return;
        TextToField(m_field, m_size, text);
        changed();
    });
}

void TextBinding::load() { m_edit->setText(FieldToText(m_field, m_size)); }

// ---- TimeBinding ---------------------------------------------------------------------------

TimeBinding::TimeBinding(BindingSet& set, QTimeEdit* edit, int32_t* hour, int32_t* minute, int32_t* second)
    : FieldBinding(set), m_edit(edit), m_hour(hour), m_minute(minute), m_second(second)
{
    // Invalid times are not stored.
    QObject::connect(edit, &QTimeEdit::timeChanged, edit, [this](QTime time) {
        if (loading() || !time.isValid())
            return;
        *m_hour = time.hour();
        *m_minute = time.minute();
        *m_second = time.second();
        changed();
    });
}

void TimeBinding::load()
{
    const QTime time(*m_hour, *m_minute, *m_second);
    // Stored parts out of range, such as hour 25, show as 00:00:00; the field keeps its value
    // because the load runs with storing off.
    m_edit->setTime(time.isValid() ? time : QTime(0, 0, 0));
}

// ---- CheckBinding --------------------------------------------------------------------------

CheckBinding::CheckBinding(BindingSet& set, QAbstractButton* box, int32_t* field)
    : FieldBinding(set), m_box(box), m_field(field)
{
    QObject::connect(box, &QAbstractButton::toggled, box, [this](bool checked) {
        if (loading())
            return;
        *m_field = checked ? 1 : 0;
        changed();
    });
}

void CheckBinding::load() { m_box->setChecked(*m_field != 0); }

// ---- SliderBinding -------------------------------------------------------------------------

SliderBinding::SliderBinding(BindingSet& set, QSlider* slider, QLineEdit* box, int32_t* field)
    : FieldBinding(set), m_slider(slider), m_field(field)
{
    // The box is a read-only mirror, updated even while loading so it follows loads too.
    box->setReadOnly(true);
    box->setText(QString::number(slider->value()));
    QObject::connect(slider, &QSlider::valueChanged, slider, [this, box](int value) {
        box->setText(QString::number(value));
        if (loading())
            return;
        *m_field = value;
        changed();
    });
}

void SliderBinding::load() { m_slider->setValue(*m_field); }

// ---- BindingSet ----------------------------------------------------------------------------

void BindingSet::loadAll()
{
    withoutStoring([this] {
        for (const auto& binding : m_bindings)
            binding->load();
    });
}

void BindingSet::withoutStoring(const std::function<void()>& action)
{
    // A counter rather than a flag, so nested calls stay in loading until the outermost returns.
    ++m_loading;
    action();
    --m_loading;
}

// ---- digit keys ----------------------------------------------------------------------------

namespace {

class DigitKeyFilter final : public QObject {
public:
    using QObject::QObject;

protected:
    // Returning true drops the key. Backspace and similar keys carry non-printable text and pass,
    // as do Ctrl combinations; "a" is dropped.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::KeyPress) {
            const auto* key = static_cast<QKeyEvent*>(event);
            const QString text = key->text();
            // Printable keys other than digits are dropped; editing and shortcut keys (paste
            // included) pass.
            if (!text.isEmpty() && text.at(0).isPrint() && !(key->modifiers() & Qt::ControlModifier) &&
                !(text.at(0) >= QLatin1Char('0') && text.at(0) <= QLatin1Char('9')))
                return true;
        }
        return QObject::eventFilter(watched, event);
    }
};

} // namespace

// The filter is parented to the edit, so it is destroyed with it.
void AcceptDigitKeysOnly(QLineEdit* edit) { edit->installEventFilter(new DigitKeyFilter(edit)); }

} // namespace vx::config::editor

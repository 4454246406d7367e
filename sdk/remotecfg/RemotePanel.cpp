/*
 * A Qt widget with one tab per ConfigPage: it fills each tab from the camera's read document and
 * writes the current tab back on Save. Link callbacks arrive on other threads and are requeued
 * onto the widget's thread. There onState and onReply drive everything: going Online reads every
 * page, a matching get reply fills a tab, and a set reply ends the save and reads that page again.
 * Each PageView keeps its page, its editors in field order and the last accepted document, which
 * BuildPageDocument needs so that unshown attributes go back unchanged.
 */
#include "sdk/remotecfg/RemotePanel.h"

#include "platform/CodePage.h"
#include "platform/QueuedCall.h"
#include "sdk/remotecfg/ConfigPages.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace vx::remotecfg {
namespace {

// The camera's attribute bytes are in the system code page, not UTF-8, so the text fields convert
// through UTF-16.
QString fromAnsi(const std::string& bytes) { return QString::fromStdU16String(platform::AnsiToWide(bytes)); }
std::string toAnsi(const QString& text) { return platform::WideToAnsi(text.toStdU16String()); }

} // namespace

RemotePanel::RemotePanel(bool english, QWidget* parent)
    : QWidget(parent), m_english(english), m_tabs(new QTabWidget(this)), m_status(new QLabel(this)),
      m_refresh(new QPushButton(text(Text::Refresh), this)), m_save(new QPushButton(text(Text::Save), this))
{
    setObjectName(QStringLiteral("RemoteConfigPanel"));
    setAutoFillBackground(true);
    m_status->setObjectName(QStringLiteral("Status"));
    m_status->setWordWrap(true);
    m_refresh->setObjectName(QStringLiteral("Refresh"));
    m_save->setObjectName(QStringLiteral("Save"));
    // Tabs are added in ConfigPages order, so a tab index is also an index into m_views.
    for (const ConfigPage& page : ConfigPages())
        buildPage(page);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_status, 1);
    buttons->addWidget(m_refresh);
    buttons->addWidget(m_save);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_tabs, 1);
    layout->addLayout(buttons);

    connect(m_refresh, &QPushButton::clicked, this, &RemotePanel::readAll);
    connect(m_save, &QPushButton::clicked, this, &RemotePanel::saveCurrent);
    connect(m_tabs, &QTabWidget::currentChanged, this, &RemotePanel::updateWidgets);
    showStatus(Text::Connecting);
    updateWidgets();
}

// uninit clears m_link before it deletes the panel; this stop only runs when the link is still
// set.
RemotePanel::~RemotePanel()
{
    if (m_link)
        m_link->stop();
}

QString RemotePanel::text(Text id) const { return QString::fromUtf8(PageText(id, m_english)); }

void RemotePanel::buildPage(const ConfigPage& page)
{
    auto* widget = new QWidget;
    auto* form = new QFormLayout(widget);
    PageView view;
    view.page = &page;
    for (const PageField& field : page.fields) {
        QWidget* editor = nullptr;
        if (field.kind == FieldKind::Choice) {
            auto* combo = new QComboBox;
            for (const FieldChoice& choice : field.choices)
                combo->addItem(text(choice.label), QString::fromLatin1(choice.value));
            editor = combo;
        } else {
            auto* line = new QLineEdit;
            line->setReadOnly(!field.editable);
            editor = line;
        }
        editor->setObjectName(QString::fromLatin1(field.attribute));
        form->addRow(text(field.label), editor);
        // There is one editor per field, in field order, matching the order of the values from
        // ReadPageValues.
        view.fields.push_back(editor);
    }
    if (page.note != Text::Count) {
        auto* note = new QLabel(text(page.note));
        note->setWordWrap(true);
        form->addRow(note);
    }
    m_tabs->addTab(widget, text(page.title));
    m_views.push_back(std::move(view));
}

// ---- from the link (any thread) -----------------------------------------------------------

void RemotePanel::linkStateChanged(LinkState state)
{
    // The lambda copies the state, and below it the reply text, so nothing refers to the caller's
    // data once the call runs on the GUI thread.
    vx::platform::InvokeQueued(this, [this, state] { onState(state); });
}

void RemotePanel::linkReplied(int code, bool accepted, const std::string& reply)
{
    vx::platform::InvokeQueued(this, [this, code, accepted, reply] { onReply(code, accepted, reply); });
}

// ---- GUI thread ---------------------------------------------------------------------------

void RemotePanel::onState(LinkState state)
{
    m_state = state;
    // Any state other than Online ends a pending save, so Refresh and Save cannot stay disabled
    // waiting for a reply.
    if (state != LinkState::Online)
        m_saving = false;
    switch (state) {
    case LinkState::Connecting: showStatus(Text::Connecting); break;
    case LinkState::Online: readAll(); break;
    case LinkState::BadCredentials: showStatus(Text::BadCredentials); break;
    case LinkState::Denied: showStatus(Text::LoginDenied); break;
    case LinkState::Unreachable: showStatus(Text::Unreachable); break;
    case LinkState::Lost: showStatus(Text::ConnectionLost); break;
    }
    updateWidgets();
}

void RemotePanel::onReply(int code, bool accepted, const std::string& reply)
{
    for (PageView& view : m_views) {
        std::vector<std::string> values;
        // A reply updates a page only when it answers that page's get code, was accepted and
        // parses as that page's document.
        if (view.page->getCode == code && accepted && ReadPageValues(*view.page, reply, values)) {
            view.document = reply;
            showValues(view, values);
            // A read after a save leaves the save's outcome on the status line.
            if (m_shown == Text::Reading)
                showStatus(Text::Connected);
        } else if (view.page->setCode == code && m_saving) {
            m_saving = false;
            if (accepted) {
                showStatus(Text::Saved);
                // The page is read again after an accepted save, so the fields show what the
                // camera now holds.
                if (m_link)
                    m_link->read(view.page->getCode);
            } else {
                // A refusal shows its reason after the failure text; an empty reason leaves the
                // plain failure text.
                showStatus(Text::SaveFailed, QString::fromStdString(RefusalReason(reply)));
            }
        }
    }
    updateWidgets();
}

void RemotePanel::readAll()
{
    if (!m_link || m_state != LinkState::Online)
        return;
    showStatus(Text::Reading);
    for (const PageView& view : m_views)
        m_link->read(view.page->getCode);
}

void RemotePanel::saveCurrent()
{
    const int index = m_tabs->currentIndex();
    if (!m_link || index < 0 || static_cast<size_t>(index) >= m_views.size())
        return;
    const PageView& view = m_views[static_cast<size_t>(index)];
    std::string document;
    // Nothing is sent when the page cannot be written or has no read document; updateWidgets keeps
    // Save disabled in those cases.
    if (!BuildPageDocument(*view.page, view.document, editedValues(view), document))
        return;
    // write returns false when the session is offline, the document is too large, or the SDK
    // refuses the call.
    if (m_link->write(view.page->setCode, document)) {
        m_saving = true;
        showStatus(Text::Saving);
    } else {
        showStatus(Text::SaveFailed);
    }
    updateWidgets();
}

void RemotePanel::showValues(PageView& view, const std::vector<std::string>& values)
{
    // Only the pairs present on both sides are set, so surplus values or surplus editors are left
    // alone.
    for (size_t i = 0; i < view.fields.size() && i < values.size(); ++i) {
        if (auto* combo = qobject_cast<QComboBox*>(view.fields[i]))
            combo->setCurrentIndex(combo->findData(QString::fromStdString(values[i])));
        else if (auto* line = qobject_cast<QLineEdit*>(view.fields[i]))
            line->setText(fromAnsi(values[i]));
    }
}

std::vector<std::string> RemotePanel::editedValues(const PageView& view) const
{
    std::vector<std::string> values;
    for (QWidget* field : view.fields) {
        if (auto* combo = qobject_cast<QComboBox*>(field))
            values.push_back(combo->currentData().toString().toStdString());
        else if (auto* line = qobject_cast<QLineEdit*>(field))
            values.push_back(toAnsi(line->text()));
    }
    return values;
}

void RemotePanel::showStatus(Text id, const QString& detail)
{
    m_shown = id;
    // The detail follows after ": ", for example the refusal reason of a failed save.
    m_status->setText(detail.isEmpty() ? text(id) : text(id) + QStringLiteral(": ") + detail);
}

void RemotePanel::updateWidgets()
{
    const bool online = m_state == LinkState::Online;
    const int index = m_tabs->currentIndex();
    const PageView* current =
        index >= 0 && static_cast<size_t>(index) < m_views.size() ? &m_views[static_cast<size_t>(index)] : nullptr;
    m_refresh->setEnabled(online && !m_saving);
    // Save needs the current page to have a set code and a read document, since the sent document
    // is built from that read.
    m_save->setEnabled(online && !m_saving && current && current->page->setCode != 0 && !current->document.empty());
    for (const PageView& view : m_views)
        for (size_t i = 0; i < view.fields.size(); ++i)
            view.fields[i]->setEnabled(online && !view.document.empty());
}

} // namespace vx::remotecfg

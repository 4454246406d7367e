#pragma once
// The pages of one remote configuration, a child widget of the caller's window: one tab per
// page (ConfigPages.h), a status line, "刷新" (reads every page again) and "保存" (writes the
// page shown). It is the link's listener: the link's calls arrive on other threads and are
// carried over to the GUI thread, where everything else happens.
// Object names for tests: the panel "RemoteConfigPanel", each field its attribute name,
// the buttons "Refresh" and "Save", the status line "Status".

#include "sdk/remotecfg/PageTexts.h"
#include "sdk/remotecfg/RemoteLink.h"

#include <QWidget>

#include <map>
#include <string>
#include <vector>

class QLabel;
class QPushButton;
class QTabWidget;

namespace vx::remotecfg {

struct ConfigPage;

class RemotePanel final : public QWidget, public LinkListener {
    Q_OBJECT
public:
    RemotePanel(bool english, QWidget* parent);
    // Stops the link (when it still has one), so that no call of it outlives the panel.
    ~RemotePanel() override;

    // The link is the panel's for reading and writing; the owner stops it before it deletes
    // the panel.
    void setLink(RemoteLink* link) { m_link = link; }

    void linkStateChanged(LinkState state) override;
    void linkReplied(int code, bool accepted, const std::string& text) override;

private:
    struct PageView {
        const ConfigPage* page = nullptr;
        std::vector<QWidget*> fields;
        std::string document; // as last read, empty before
    };

    void buildPage(const ConfigPage& page);
    void onState(LinkState state);
    void onReply(int code, bool accepted, const std::string& text);
    void readAll();
    void saveCurrent();
    void showValues(PageView& view, const std::vector<std::string>& values);
    std::vector<std::string> editedValues(const PageView& view) const;
    void showStatus(Text text, const QString& detail = {});
    void updateWidgets();
    QString text(Text id) const;

    const bool m_english;
    RemoteLink* m_link = nullptr;
    LinkState m_state = LinkState::Connecting;
    bool m_saving = false;
    Text m_shown = Text::Connecting; // the status line's text
    QTabWidget* m_tabs;
    QLabel* m_status;
    QPushButton* m_refresh;
    QPushButton* m_save;
    std::vector<PageView> m_views;
};

} // namespace vx::remotecfg

#pragma once
// An editor on a settings file of its own (a fresh directory per test), with message boxes
// answered by recording them, shown offscreen. Helpers click the real widgets.

#include "app/TempDir.h"
#include "support/QtTestApp.h"

#include "config/editor/CConfigPage.h"
#include "config/editor/CMutiTreeCtrl.h"
#include "config/editor/COtherSetDlg.h"
#include "support/RecordedPrompts.h"
#include "settings/SettingsFile.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QPushButton>
#include <QComboBox>
#include <QCoreApplication>
#include <QDateTimeEdit>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QMap>
#include <QSlider>
#include <QTest>
#include <QTimeEdit>

#include <cstring>
#include <functional>
#include <fstream>
#include <iterator>
#include <memory>
#include <vector>

namespace vx::test {

using config::editor::CConfigPage;
using config::editor::CMutiTreeCtrl;
using config::editor::COtherSetDlg;

class EditorTest : public TempDirTest {
protected:
    void SetUp() override
    {
        TempDirTest::SetUp();
        TestApp();
        file = std::make_unique<settings::SettingsFile>(root);
    }
    void TearDown() override
    {
        editor.reset();
        TempDirTest::TearDown();
    }

    // The editor as the main window makes it: created hidden, then shown.
    COtherSetDlg& openEditor()
    {
        editor = std::make_unique<COtherSetDlg>(*file, prompts);
        editor->show();
        settle();
        return *editor;
    }
    settings::ConfigSettings& block() { return file->settings(); }
    CMutiTreeCtrl& tree() { return *editor->tree(); }
    CConfigPage& page(int number) { return *editor->page(number); }

    // Runs the event loop until `condition` holds or `wallMs` have passed (no timing goal:
    // the bound only keeps a broken build from hanging).
    static bool waitFor(const std::function<bool()>& condition, int wallMs = 10000)
    {
        QElapsedTimer clock;
        clock.start();
        while (!condition()) {
            if (clock.elapsed() > wallMs)
                return false;
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        }
        return true;
    }
    static void settle()
    {
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
    }
    // A left click on a tree item's check box, as the user makes it.
    void clickTreeBox(QTreeWidgetItem* item)
    {
        tree().scrollToItem(item);
        QTest::mouseClick(tree().viewport(), Qt::LeftButton, {}, tree().checkBoxRect(item).center());
        settle();
    }
    // A left click on a check box's square (a box wider than its text takes clicks on its
    // text and square only).
    static void clickBox(QAbstractButton* box)
    {
        QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(box->height() / 2, box->height() / 2));
    }
    // A left click on a tree item's caption, scrolled into view first.
    void clickTreeCaption(QTreeWidgetItem* item)
    {
        tree().scrollToItem(item);
        QTest::mouseClick(tree().viewport(), Qt::LeftButton, {}, tree().visualItemRect(item).center());
    }
    QTreeWidgetItem* groupItem(config::editor::PageGroup group) { return tree().groupItem(group); }
    bool ticked(QTreeWidgetItem* item) { return CMutiTreeCtrl::isTicked(item); }

    std::vector<unsigned char> fileBytes() const
    {
        std::ifstream in(file->filePath(), std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }
    static std::vector<unsigned char> bytesOf(const settings::ConfigSettings& b)
    {
        const auto* p = reinterpret_cast<const unsigned char*>(&b);
        return {p, p + sizeof b};
    }

    RecordedPrompts prompts;
    std::unique_ptr<settings::SettingsFile> file;
    std::unique_ptr<COtherSetDlg> editor;
};

// What a page's controls show, by control id: the state a user sees.
inline QMap<int, QString> ShownValues(const CConfigPage& page)
{
    QMap<int, QString> shown;
    for (QWidget* widget : page.findChildren<QWidget*>()) {
        bool numeric = false;
        const int id = widget->objectName().toInt(&numeric);
        if (!numeric)
            continue;
        QString value;
        if (auto* combo = qobject_cast<QComboBox*>(widget))
            value = QString::number(combo->currentIndex());
        else if (auto* edit = qobject_cast<QLineEdit*>(widget))
            value = edit->text();
        else if (auto* time = qobject_cast<QDateTimeEdit*>(widget))
            value = time->dateTime().toString(Qt::ISODate);
        else if (auto* slider = qobject_cast<QSlider*>(widget))
            value = QString::number(slider->value());
        else if (auto* box = qobject_cast<QAbstractButton*>(widget); box && box->isCheckable())
            value = box->isChecked() ? QStringLiteral("ticked") : QStringLiteral("clear");
        else
            continue;
        value += widget->isEnabled() ? QString() : QStringLiteral(" (disabled)");
        shown.insert(id, value);
    }
    return shown;
}

} // namespace vx::test

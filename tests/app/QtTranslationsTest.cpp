// Qt's own texts (message box buttons, the file dialog, the print dialog) follow the interface
// language: Chinese from Qt's translations, English as Qt has them.
#include "support/QtTestApp.h"

#include "app/QtTranslations.h"

#include <QFileDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QTranslator>

#include <gtest/gtest.h>

#include <memory>

namespace {

TEST(QtTranslationsTest, QtsOwnDialogsSpeakTheInterfaceLanguage)
{
    TestApp();
    // Language 0 must install a translator and give Qt's Chinese texts. Language 1 gets no
    // translator and keeps Qt's own English.
    struct Case {
        int language;
        bool translated;
        QString ok, lookIn, print;
    } cases[] = {
        {0, true, QStringLiteral("确定"), QStringLiteral("查找范围："), QStringLiteral("打印")},
        {1, false, QStringLiteral("OK"), QStringLiteral("Look in:"), QStringLiteral("Print")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.language);
        const std::unique_ptr<QTranslator> translator = vx::app::InstallQtTranslations(*qApp, c.language);
        EXPECT_EQ(translator != nullptr, c.translated) << "Qt's translations (qt6-translations-l10n) are missing";

        QMessageBox box;
        box.setStandardButtons(QMessageBox::Ok);
        EXPECT_EQ(box.button(QMessageBox::Ok)->text(), c.ok);

        QFileDialog files;
        // A non-native dialog makes Qt build its own widgets, so the label named lookInLabel
        // exists to be read.
        files.setOption(QFileDialog::DontUseNativeDialog);
        const auto* lookIn = files.findChild<QLabel*>(QStringLiteral("lookInLabel"));
        ASSERT_NE(lookIn, nullptr);
        EXPECT_EQ(lookIn->text(), c.lookIn);

        QPrinter printer;
        QPrintDialog print(&printer);
        EXPECT_EQ(print.windowTitle(), c.print);

        // The translator is removed before the unique_ptr deletes it, so the next case starts
        // untranslated.
        if (translator)
            qApp->removeTranslator(translator.get());
    }
}

} // namespace

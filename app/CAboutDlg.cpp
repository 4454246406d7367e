/*
 * Builds the About dialog: the 32-pixel application icon spans both text rows on the left, the two
 * about lines sit beside it, and the default OK button in the third column accepts the dialog.
 */
#include "app/CAboutDlg.h"

#include "resources/AppIcon.h"
#include "resources/StringIds.h"
#include "resources/StringTables.h"

#include <QGridLayout>
#include <QLabel>
#include <QPushButton>

namespace vx::app {

CAboutDlg::CAboutDlg(QWidget* parent)
    : QDialog(parent)
{
    using res::LoadText;
    // The title reuses the About menu item's text with its "(&A)" accelerator and ellipsis
    // removed.
    setWindowTitle(LoadText(ids::AboutMenuItem).remove(QStringLiteral("(&A)")).remove(QStringLiteral("...")));
    auto* icon = new QLabel(this);
    icon->setPixmap(res::AppIcon().pixmap(32, 32));
    auto* ok = new QPushButton(LoadText(ids::Ok), this);
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    auto* grid = new QGridLayout(this);
    grid->addWidget(icon, 0, 0, 2, 1, Qt::AlignTop);
    grid->addWidget(new QLabel(LoadText(ids::AboutLine1), this), 0, 1);
    grid->addWidget(new QLabel(LoadText(ids::AboutLine2), this), 1, 1);
    grid->addWidget(ok, 0, 2);
}

} // namespace vx::app

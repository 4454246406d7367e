/*
 * Wraps the tree control in a layout with small margins, forwards its pageTicked signal as
 * pageApplyRequested, and accepts Escape so the key goes no further.
 */
#include "config/editor/COtherSetTreeDlg.h"

#include "config/editor/CMutiTreeCtrl.h"

#include <QKeyEvent>
#include <QVBoxLayout>

namespace vx::config::editor {

COtherSetTreeDlg::COtherSetTreeDlg(QWidget* parent) : QWidget(parent), m_tree(new CMutiTreeCtrl(this))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(m_tree);
    // This is a signal-to-signal connection, so the page number and state pass through unchanged.
    connect(m_tree, &CMutiTreeCtrl::pageTicked, this, &COtherSetTreeDlg::pageApplyRequested);
}

void COtherSetTreeDlg::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

} // namespace vx::config::editor

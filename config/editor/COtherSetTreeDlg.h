#pragma once
// The tree dialog at the editor's left edge (template 133): it holds the tree control 1074,
// passes its page notifications on and swallows Escape.

#include <QWidget>

namespace vx::config::editor {

class CMutiTreeCtrl;

class COtherSetTreeDlg final : public QWidget {
    Q_OBJECT
public:
    static constexpr int ResourceId = 133;
    explicit COtherSetTreeDlg(QWidget* parent = nullptr);
    CMutiTreeCtrl* tree() const { return m_tree; }

signals:
    // A page item ticked or cleared with the mouse: the editor runs SetPageApply.
    void pageApplyRequested(int page, bool state);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    CMutiTreeCtrl* m_tree;
};

} // namespace vx::config::editor

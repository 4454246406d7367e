#pragma once
// About dialog (resource 100): the icon, two text lines and "确定".

#include <QDialog>

namespace vx::app {

class CAboutDlg final : public QDialog {
    Q_OBJECT
public:
    static constexpr int ResourceId = 100;
    explicit CAboutDlg(QWidget* parent = nullptr);
};

} // namespace vx::app

#pragma once
// Page 16 "账号管理": the admin password and its confirmation. "保存" refuses two different
// texts.

#include "config/editor/CConfigPage.h"

namespace vx::config::editor {

class CSystemAccountDlg final : public CConfigPage {
    Q_OBJECT
public:
    static constexpr int kPageNumber = 16;
    static constexpr int ResourceId = 139;
    enum : int { Frame = 10, PasswordLabel, Password, ConfirmLabel, Confirm };

    CSystemAccountDlg(PageContext context, QWidget* parent);

protected:
    bool checkBeforeSave() override;
};

} // namespace vx::config::editor

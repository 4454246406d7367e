/*
 * Builds the account page from a table and binds the new password and its confirmation to the
 * account record. A save goes ahead only when both texts convert to the same stored bytes.
 */
#include "config/editor/CSystemAccountDlg.h"

#include "platform/CodePage.h"
#include "platform/UserPrompts.h"
#include "resources/StringIds.h"
#include "resources/StringTables.h"
#include "settings/ConfigSettings.h"

namespace vx::config::editor {

using namespace layout;
using K = PageCtl;

namespace {
// The frame reaches down to the bottom of the save button on row 2, plus 8 units.
constexpr int kFrameHeight = RowY(2) + kButtonHeight + 8;
} // namespace

CSystemAccountDlg::CSystemAccountDlg(PageContext context, QWidget* parent) : CConfigPage(kPageNumber, context, parent)
{
    static constexpr PageControl kTable[] = {
        {Frame, K::Group, 0, nullptr, kFrameX, kFrameY, kFrameWidth, kFrameHeight},
        {kApplyBoxId, K::Check, ids::AccountTitle, nullptr, kApplyX, kApplyY, 200, 10},
        {PasswordLabel, K::Label, ids::AccountNewPassword, nullptr, kCaptionX, CaptionY(0), kCaptionWidth, 8},
        {Password, K::Password, 0, nullptr, kFieldX, RowY(0), kFieldWidth, kRowHeight},
        {ConfirmLabel, K::Label, ids::AccountConfirm, nullptr, kCaptionX, CaptionY(1), kCaptionWidth, 8},
        {Confirm, K::Password, 0, nullptr, kFieldX, RowY(1), kFieldWidth, kRowHeight},
        {kSaveButtonId, K::Button, ids::Save, nullptr, kFieldX, RowY(2), kButtonWidth, kButtonHeight},
    };
    build(kTable);
    settings::AccountSettings& account = block().account;
    bindText(Password, account.Password);
    bindText(Confirm, account.passwordConfirmation);
}

bool CSystemAccountDlg::checkBeforeSave()
{
    const settings::AccountSettings& account = block().account;
    // The comparison goes through FieldText, as on the SMTP page, so texts that the code page maps
    // to the same bytes count as equal; two empty fields also pass.
    if (platform::FieldText(account.Password) == platform::FieldText(account.passwordConfirmation))
        return true;
    // On a mismatch the shared message is shown, and false cancels the save.
    prompts().showMessage(res::LoadText(ids::EditorPasswordsDiffer), res::LoadText(ids::AppTitle));
    return false;
}

} // namespace vx::config::editor

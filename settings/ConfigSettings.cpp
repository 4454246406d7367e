/*
 * Lists the file offset of every 256-byte text field of the settings block and uses that list to
 * end each text inside its field. The table is built at compile time from offsetof on
 * ConfigSettings plus the block's file offset. TextFieldFileOffsets hands it out read-only, and
 * TerminateTextFields turns each entry back into a block offset.
 */
#include "settings/ConfigSettings.h"

#include <array>

namespace vx::settings {
namespace {

// Turns a member path into a file offset: assign.startAddress lies at block offset 4, which
// becomes 4 + 56 = 60.
#define VX_TEXT(member) (offsetof(ConfigSettings, member) + kSettingsBlockFileOffset)

// TerminateTextFields skips any text field missing from this table, so each new 256-byte field of
// ConfigSettings needs an entry here.
constexpr std::array kTextFieldFileOffsets{
    VX_TEXT(assign.startAddress),
    VX_TEXT(assign.subnetMask),
    VX_TEXT(assign.gateway),
    VX_TEXT(productName),
    VX_TEXT(spkLightAgingTime),
    VX_TEXT(lan.IPAddress),
    VX_TEXT(lan.Netmask),
    VX_TEXT(lan.Gateway),
    VX_TEXT(lan.DNS1),
    VX_TEXT(lan.DNS2),
    VX_TEXT(ftp.accounts[0].ServerIP),
    VX_TEXT(ftp.accounts[0].Username),
    VX_TEXT(ftp.accounts[0].Password),
    VX_TEXT(ftp.accounts[0].FilePath),
    VX_TEXT(ftp.accounts[1].ServerIP),
    VX_TEXT(ftp.accounts[1].Username),
    VX_TEXT(ftp.accounts[1].Password),
    VX_TEXT(ftp.accounts[1].FilePath),
    VX_TEXT(ftp.accounts[2].ServerIP),
    VX_TEXT(ftp.accounts[2].Username),
    VX_TEXT(ftp.accounts[2].Password),
    VX_TEXT(ftp.accounts[2].FilePath),
    VX_TEXT(ftp.accounts[3].ServerIP),
    VX_TEXT(ftp.accounts[3].Username),
    VX_TEXT(ftp.accounts[3].Password),
    VX_TEXT(ftp.accounts[3].FilePath),
    VX_TEXT(mail.ServerIP),
    VX_TEXT(mail.Username),
    VX_TEXT(mail.Password),
    VX_TEXT(mail.passwordConfirm),
    VX_TEXT(mail.FromEmail),
    VX_TEXT(mail.recipients[0].ToEmail),
    VX_TEXT(mail.recipients[0].CcEmail),
    VX_TEXT(mail.recipients[0].Subject),
    VX_TEXT(mail.recipients[1].ToEmail),
    VX_TEXT(mail.recipients[1].CcEmail),
    VX_TEXT(mail.recipients[1].Subject),
    VX_TEXT(mail.recipients[2].ToEmail),
    VX_TEXT(mail.recipients[2].CcEmail),
    VX_TEXT(mail.recipients[2].Subject),
    VX_TEXT(platform.Server),
    VX_TEXT(platform.Username),
    VX_TEXT(platform.Password),
    VX_TEXT(pptp.Server),
    VX_TEXT(pptp.Username),
    VX_TEXT(pptp.Password),
    VX_TEXT(gb28181.ServerID),
    VX_TEXT(gb28181.ServerName),
    VX_TEXT(gb28181.ServerIP),
    VX_TEXT(gb28181.DevName),
    VX_TEXT(gb28181.DevID),
    VX_TEXT(gb28181.Passwd),
    VX_TEXT(gb28181.passwdConfirm),
    VX_TEXT(gb28181.Expires),
    VX_TEXT(gb28181.AlarmID),
    VX_TEXT(overlay.Title),
    VX_TEXT(account.Password),
    VX_TEXT(account.passwordConfirmation),
    VX_TEXT(clock.ServerIP),
};

#undef VX_TEXT

} // namespace

std::span<const std::size_t> TextFieldFileOffsets()
{
    return kTextFieldFileOffsets;
}

void TerminateTextFields(ConfigSettings& settings)
{
    auto* block = reinterpret_cast<unsigned char*>(&settings);
    // Converts the file offset back to a block offset and then to the field's last byte: for
    // startAddress, 60 - 56 + 256 - 1 = 259. A text of up to 255 bytes already has a zero in that
    // byte, so it is unchanged; a field with no zero loses its last byte.
    for (const std::size_t fileOffset : kTextFieldFileOffsets)
        block[fileOffset - kSettingsBlockFileOffset + kTextFieldSize - 1] = 0;
}

} // namespace vx::settings

// The network pages against real widgets: number boxes and their leading numbers, the address
// boxes, the enabling rules of PPTP and GB28181, the initial values of a fresh installation,
// the SMTP password check, the streaming page's port ranges and the GB28181 messages.
#include "EditorFixture.h"

#include "config/editor/CNetwork28181Dlg.h"
#include "config/editor/CNetworkEthernetDlg.h"
#include "config/editor/CNetworkFTPDlg.h"
#include "config/editor/CNetworkPPTPDlg.h"
#include "config/editor/CNetworkPlatformDlg.h"
#include "config/editor/CNetworkSmtpDlg.h"
#include "config/editor/CNetworkStreamDlg.h"
#include "platform/CodePage.h"

#include <cstdlib>
#include <filesystem>
#include <vector>

using namespace vx;
using namespace vx::test;
using namespace vx::config::editor;

namespace {

using G = CNetwork28181Dlg;
using V = CNetworkPPTPDlg;
using T = CNetworkStreamDlg;

TEST_F(EditorTest, NetworkNumberBoxesStoreTheLeadingNumberAtOnce)
{
    openEditor();
    // The PPTP and GB28181 boxes can be used once their enable lists say "启用".
    page(V::kPageNumber).control<QComboBox>(V::Enable)->setCurrentIndex(1);
    page(G::kPageNumber).control<QComboBox>(G::Enable)->setCurrentIndex(1);
    // b refers to the live block, so each case's field points straight into the settings that the
    // pages edit.
    settings::ConfigSettings& b = block();
    struct Case {
        int page;
        int control;
        const char* typed;   // typed key by key
        const char* pasted;  // or pasted whole
        const char* shown;
        int32_t* field;
        int32_t stored;
    };
    // Typed text goes in key by key through keyClicks; pasted text goes in with a single insert.
    // shown is what the box must then hold, and stored is the field's value. For example, "5a5"
    // typed into VideoPort shows "55" and stores 55.
    const Case cases[] = {
        // Digit-only boxes drop the letters typed; pasted text stores its leading number.
        {T::kPageNumber, T::WebPort, "8080", nullptr, "8080", &b.stream.WEBPort, 8080},
        {T::kPageNumber, T::VideoPort, "5a5", nullptr, "55", &b.stream.VideoPort, 55},
        {CNetworkFTPDlg::kPageNumber, CNetworkFTPDlg::Port + 3, nullptr, "abc", "abc", &b.ftp.accounts[3].ServerPort, 0},
        {CNetworkFTPDlg::kPageNumber, CNetworkFTPDlg::Port + 1, nullptr, "12abc", "12abc", &b.ftp.accounts[1].ServerPort, 12},
        {CNetworkPlatformDlg::kPageNumber, CNetworkPlatformDlg::Port, nullptr, "abc", "abc", &b.platform.Port, 0},
        {CNetworkSmtpDlg::kPageNumber, CNetworkSmtpDlg::Port, "25x", nullptr, "25", &b.mail.ServerPort, 25},
        // Plain text boxes keep every character; the number that leads is stored.
        {G::kPageNumber, G::LocalPort, "12abc", nullptr, "12abc", &b.gb28181.DevPort, 12},
        {G::kPageNumber, G::ServerPort, "abc", nullptr, "abc", &b.gb28181.ServerPort, 0},
        {G::kPageNumber, G::KeepAliveCount, "3 times", nullptr, "3 times", &b.gb28181.KeepAliveNum, 3},
        {V::kPageNumber, V::Mtu, "1400x", nullptr, "1400x", &b.pptp.MTU, 1400},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "page " << c.page << ", control " << c.control);
        auto* edit = page(c.page).control<QLineEdit>(c.control);
        ASSERT_NE(edit, nullptr);
        // The box is cleared and then the field set to -1, so the stored value must come from this
        // edit rather than from earlier state.
        edit->clear();
        *c.field = -1;
        if (c.typed) {
            edit->setFocus();
            QTest::keyClicks(edit, c.typed);
        } else {
            edit->insert(QString::fromUtf8(c.pasted));
        }
        EXPECT_EQ(edit->text(), QString::fromUtf8(c.shown));
        EXPECT_EQ(*c.field, c.stored);
    }
    // Edits change only the block; the settings file does not exist until something saves it.
    EXPECT_FALSE(std::filesystem::exists(file->filePath())) << "an edit wrote the file before any save";
}

TEST_F(EditorTest, AddressBoxesTakeDottedAddressesOnlyAndStoreThemAsTyped)
{
    openEditor();
    auto* address = page(CNetworkEthernetDlg::kPageNumber).control<QLineEdit>(CNetworkEthernetDlg::Address);
    QTest::keyClicks(address, "192.168.1.300");  // the last "0" would make 300
    EXPECT_EQ(address->text(), QStringLiteral("192.168.1.30"));
    EXPECT_EQ(platform::FieldText(block().lan.IPAddress), "192.168.1.30");
    // Replacing the whole text with anything that is not a dotted address leaves the stored value
    // unchanged.
    for (const char* refused : {"abc", "1.2.3.4.5", "1234", "10.0.0.-1"}) {
        address->selectAll();
        address->insert(QString::fromUtf8(refused));
        EXPECT_EQ(platform::FieldText(block().lan.IPAddress), "192.168.1.30") << refused;
    }
    address->selectAll();
    // A partial address, as it stands while being typed, is accepted and stored.
    address->insert(QStringLiteral("10.0."));  // part of an address, as the user types it
    EXPECT_EQ(platform::FieldText(block().lan.IPAddress), "10.0.");

    // A foreign record that holds no address is shown and kept as it is.
    std::strcpy(block().gb28181.ServerIP, "sip.example");
    editor->ReloadPages();
    EXPECT_EQ(page(G::kPageNumber).control<QLineEdit>(G::ServerAddress)->text(), QStringLiteral("sip.example"));
    EXPECT_EQ(platform::FieldText(block().gb28181.ServerIP), "sip.example");
}

// The enable list of PPTP and GB28181 decides whether the controls after it can be used; the
// values stay stored while they are greyed out.
TEST_F(EditorTest, TheEnableListsOfPptpAndGb28181EnableTheControlsAfterThem)
{
    openEditor();
    struct Rule {
        int page;
        int enable;
        std::vector<int> dependents;
        int edited;
        char* field;
    };
    // Each rule names an enable list, the controls it governs, and one edited box together with
    // the char field that box writes.
    const Rule rules[] = {
        {V::kPageNumber, V::Enable, {V::Server, V::Account, V::Password, V::Mtu, V::Encryption}, V::Server,
         block().pptp.Server},
        {G::kPageNumber, G::Enable,
         {G::LocalPort, G::ServerId, G::Domain, G::ServerAddress, G::ServerPort, G::UserName, G::AuthId, G::Password,
          G::Confirm, G::Expires, G::KeepAlive, G::KeepAliveCount, G::Stream, G::AlarmId},
         G::AlarmId, block().gb28181.AlarmID},
    };
    for (const Rule& rule : rules) {
        SCOPED_TRACE(testing::Message() << "page " << rule.page);
        CConfigPage& p = page(rule.page);
        auto* enable = p.control<QComboBox>(rule.enable);
        auto enabledCount = [&] {
            int count = 0;
            for (int id : rule.dependents)
                count += p.controlWidget(id)->isEnabled() ? 1 : 0;
            return count;
        };
        EXPECT_EQ(enabledCount(), 0);
        // Entry 1 enables every dependent. Text inserted into the edited box is stored and stays
        // stored after entry 0 greys everything out.
        enable->setCurrentIndex(1);
        EXPECT_EQ(enabledCount(), static_cast<int>(rule.dependents.size()));
        p.control<QLineEdit>(rule.edited)->insert(QStringLiteral("kept"));
        enable->setCurrentIndex(0);
        EXPECT_EQ(enabledCount(), 0);
        EXPECT_EQ(platform::FieldText(rule.field, settings::kTextFieldSize), "kept");
        // A reload follows the stored flag.
        block().pptp.Enable = 1;
        block().gb28181.Enable = 1;
        p.reload();
        EXPECT_EQ(enabledCount(), static_cast<int>(rule.dependents.size()));
    }
}

TEST_F(EditorTest, AFreshInstallationShowsTheNetworkPagesStartingValues)
{
    openEditor();
    // PPTP's MTU starts at 1460, both on screen and in the block.
    EXPECT_EQ(page(V::kPageNumber).control<QLineEdit>(V::Mtu)->text(), QStringLiteral("1460"));
    EXPECT_EQ(block().pptp.MTU, 1460);
    // On a fresh installation each of these lists starts at index 0.
    const std::pair<int, int> lists[] = {
        {CNetworkEthernetDlg::kPageNumber, CNetworkEthernetDlg::AllNet},
        {CNetworkEthernetDlg::kPageNumber, CNetworkEthernetDlg::Dhcp},
        {T::kPageNumber, T::Auth},
        {T::kPageNumber, T::Protocol},
        {V::kPageNumber, V::Enable},
        {G::kPageNumber, G::Enable},
        {G::kPageNumber, G::Stream},
    };
    for (auto [number, id] : lists)
        EXPECT_EQ(page(number).control<QComboBox>(id)->currentIndex(), 0) << "page " << number << ", list " << id;
    EXPECT_EQ(page(T::kPageNumber).control<QComboBox>(T::Protocol)->currentText(), QStringLiteral("UDP"));
    EXPECT_EQ(page(G::kPageNumber).control<QComboBox>(G::Stream)->currentText(), QStringLiteral("子码流"));
    EXPECT_EQ(page(CNetworkEthernetDlg::kPageNumber).control<QComboBox>(CNetworkEthernetDlg::Dhcp)->currentText(),
              QStringLiteral("禁用"));
}

TEST_F(EditorTest, ReloadingTheStreamingPageShowsTheStoredProtocol)
{
    openEditor();
    auto* protocol = page(T::kPageNumber).control<QComboBox>(T::Protocol);
    // A stored 1 shows "TCP" and 0 shows "UDP". 5 has no entry, so the text is empty. No reload
    // changes the stored value.
    const std::pair<int32_t, QString> cases[] = {{1, QStringLiteral("TCP")}, {0, QStringLiteral("UDP")}, {5, QString()}};
    for (const auto& [stored, shown] : cases) {
        block().stream.RTPOverRTSP = stored;
        editor->ReloadPages();
        EXPECT_EQ(protocol->currentText(), shown) << stored;
        EXPECT_EQ(block().stream.RTPOverRTSP, stored) << "reloading changed the stored value";
    }
}

TEST_F(EditorTest, SmtpSaveRefusesAPasswordThatDiffersFromItsConfirmation)
{
    // The file is saved first so that it exists and its bytes can be compared after each refused
    // save.
    ASSERT_EQ(file->SaveSettings(), settings::kSettingsSaved);
    const std::vector<unsigned char> before = fileBytes();
    openEditor();
    CConfigPage& smtp = page(CNetworkSmtpDlg::kPageNumber);
    smtp.control<QLineEdit>(CNetworkSmtpDlg::Password)->setText(QStringLiteral("secret"));
    smtp.control<QLineEdit>(CNetworkSmtpDlg::Confirm)->setText(QStringLiteral("secreT"));
    QTest::mouseClick(smtp.saveButton(), Qt::LeftButton);
    ASSERT_EQ(prompts.messages.size(), 1u);
    EXPECT_EQ(prompts.messages.back(), QStringLiteral("两次密码不同！"));
    EXPECT_EQ(fileBytes(), before);
    // The confirmation a byte longer still differs.
    smtp.control<QLineEdit>(CNetworkSmtpDlg::Confirm)->setText(QStringLiteral("secret "));
    QTest::mouseClick(smtp.saveButton(), Qt::LeftButton);
    EXPECT_EQ(prompts.messages.back(), QStringLiteral("两次密码不同！"));
    EXPECT_EQ(fileBytes(), before);

    // With matching texts the save goes through, shows its own message, and changes the file.
    smtp.control<QLineEdit>(CNetworkSmtpDlg::Confirm)->setText(QStringLiteral("secret"));
    QTest::mouseClick(smtp.saveButton(), Qt::LeftButton);
    EXPECT_EQ(prompts.messages.back(), QStringLiteral("保存成功"));
    EXPECT_NE(fileBytes(), before);
}

// "保存" on the streaming page takes each port at its usual number or from 1000 to 65535, as the
// captions say: another value is named in the page's message and nothing is written.
TEST_F(EditorTest, StreamingSaveRefusesAPortOutsideTheRangeItsCaptionStates)
{
    ASSERT_EQ(file->SaveSettings(), settings::kSettingsSaved);
    openEditor();
    CConfigPage& stream = page(T::kPageNumber);
    // Sets all three port boxes, so each case sets the whole set of ports.
    const auto enter = [&](const char* video, const char* ptz, const char* web) {
        stream.control<QLineEdit>(T::VideoPort)->setText(QString::fromLatin1(video));
        stream.control<QLineEdit>(T::PtzPort)->setText(QString::fromLatin1(ptz));
        stream.control<QLineEdit>(T::WebPort)->setText(QString::fromLatin1(web));
    };
    // Each port is accepted at its usual number (554, 801 or 80) or from 1000 to 65535. For
    // example, 999 is below the range, 65536 is above it, 554 is refused as a PTZ port, and an
    // empty web box is refused too.
    const struct {
        const char* video;
        const char* ptz;
        const char* web;
        const char* message; // empty: saved
    } cases[] = {
        {"0", "801", "80", "访问端口(554, 1000-65535)超出范围！"},
        {"999", "801", "80", "访问端口(554, 1000-65535)超出范围！"},
        {"65536", "801", "80", "访问端口(554, 1000-65535)超出范围！"},
        {"554", "554", "80", "云台控制端口(801, 1000-65535)超出范围！"},
        {"554", "801", "", "WEB访问端口(80, 1000-65535)超出范围！"},
        {"554", "801", "81", "WEB访问端口(80, 1000-65535)超出范围！"},
        {"554", "801", "80", ""},
        {"1000", "65535", "8080", ""},
    };
    // The message list is cleared and the file bytes are retaken on each pass, because a
    // successful case rewrites the file.
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.video << " " << c.ptz << " " << c.web);
        const std::vector<unsigned char> before = fileBytes();
        prompts.messages.clear();
        enter(c.video, c.ptz, c.web);
        QTest::mouseClick(stream.saveButton(), Qt::LeftButton);
        ASSERT_EQ(prompts.messages.size(), 1u);
        // A non-empty message means the save must be refused with the file unchanged. Otherwise
        // the file is reread from its directory, and each port must be stored as the atoi value of
        // its text.
        if (*c.message) {
            EXPECT_EQ(prompts.messages.back(), QString::fromUtf8(c.message));
            EXPECT_EQ(fileBytes(), before);
        } else {
            EXPECT_EQ(prompts.messages.back(), QStringLiteral("保存成功"));
            settings::SettingsFile saved(file->filePath().parent_path());
            ASSERT_EQ(saved.LoadSettings(), settings::kSettingsLoaded);
            EXPECT_EQ(saved.settings().stream.VideoPort, std::atoi(c.video));
            EXPECT_EQ(saved.settings().stream.PTZPort, std::atoi(c.ptz));
            EXPECT_EQ(saved.settings().stream.WEBPort, std::atoi(c.web));
        }
    }
}

TEST_F(EditorTest, TheGb28181PageSavesWithItsOwnMessagesAndNeverComparesItsPasswords)
{
    openEditor();
    CConfigPage& gb = page(G::kPageNumber);
    // A password and confirmation that differ still save, and the success message ends in "!".
    gb.control<QLineEdit>(G::Password)->insert(QStringLiteral("one"));
    gb.control<QLineEdit>(G::Confirm)->insert(QStringLiteral("two"));
    QTest::mouseClick(gb.saveButton(), Qt::LeftButton);
    EXPECT_EQ(prompts.messages.back(), QStringLiteral("保存成功!"));

    // A read-only file makes the next save fail with "保存失败!", while the AlarmId edit stays in the
    // block. Permissions are restored at the end.
    std::filesystem::permissions(file->filePath(), std::filesystem::perms::owner_read | std::filesystem::perms::group_read);
    gb.control<QLineEdit>(G::AlarmId)->insert(QStringLiteral("9"));
    QTest::mouseClick(gb.saveButton(), Qt::LeftButton);
    EXPECT_EQ(prompts.messages.back(), QStringLiteral("保存失败!"));
    EXPECT_EQ(platform::FieldText(block().gb28181.AlarmID), "9");
    std::filesystem::permissions(file->filePath(), std::filesystem::perms::owner_all);
}

} // namespace

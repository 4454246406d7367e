#include "app/CVexmundDlg.h"

#include "access/RowUpdatePoster.h"
#include "access/WindowEvents.h"
#include "app/CAboutDlg.h"
#include "app/CSettingSysConfigDlg.h"
#include "app/MessageBoxPrompts.h"
#include "app/SettingsFile.h"
#include "app/SettingsNoticeText.h"
#include "device/DeviceRecord.h"
#include "discovery/DiscoveryCore.h"
#include "discovery/ui/CReportCtrl.h"
#include "platform/CodePage.h"
#include "platform/ExecutableDirectory.h"
#include "resources/AppIcon.h"
#include "resources/MainDialogTemplate.h"
#include "resources/StringIds.h"
#include "resources/StringTables.h"
#include "sdk/player/Player.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

namespace vx::app {

using res::LoadText;

namespace {

// The controls that a running command disables (the busy state).
constexpr int kCommandControls[] = {
    1002, 1424, 1036, 1037, 1284, 1005, 1006, 1014, 1009, 1010, 1015, 1291, 1012, 1013, 1020,
    1211, 1029, 1220, 1218, 1219, 1035, 1034, 1056, 1033, 1054, 1293, 1294, 1433, 1431, 1295,
    1296, 1073, 1055, 1275, 1039, 1007, 1008,
};

} // namespace

CVexmundDlg::CVexmundDlg(ProcessSettings& settings, platform::UserPrompts* prompts, QWidget* parent)
    : QDialog(parent)
    , m_settings(settings)
    , m_ownPrompts(prompts ? nullptr : std::make_unique<MessageBoxPrompts>(this))
    , m_prompts(prompts ? prompts : m_ownPrompts.get())
{
    setFont(res::DialogFont());
    setWindowTitle(LoadText(ids::AppTitle));
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowCloseButtonHint);
    m_state.languageEnglish = settings.language() == 1 ? 1 : 0;

    // Opening, step 1: captions and the language radio button.
    createControls();
    applyCaptions();
    // Step 2: the system menu and the icons (shown by the window manager while minimised).
    m_systemMenu = new QMenu(this);
    const QString about = LoadText(ids::AboutMenuItem);
    if (!about.isEmpty()) {
        m_systemMenu->addSeparator();
        m_systemMenu->addAction(about, this, &CVexmundDlg::showAbout);
    }
    setWindowIcon(res::AppIcon());
    // Step 3: upload types; the success and failure counters stay hidden (template).
    setUpUploadTypes();
    // Step 5a: the network SDK with its callbacks and threads, then the player.
    m_core = std::make_unique<discovery::DiscoveryCore>(static_cast<access::WindowPort&>(*this), m_state);
    m_core->setSearchTimeSeconds(m_settings.searchTime());
    m_core->start();
    IP_ZKW_Init();
    // Steps 5b and 5c: the device list on the device table; both counters show "0".
    createDeviceList();
    showTotalCount(0);
    setTickedCount(0);
    // Step 5d: the child dialogs, created hidden.
    m_sysConfig = new CSettingSysConfigDlg(m_settings, platform::ExecutableDirectory(), *m_prompts, this);
    // Step 5e: the settings file (written anew when it cannot be loaded).
    m_settingsFile = std::make_unique<SettingsFile>(platform::ExecutableDirectory());
    openSettingsFile();
    connectCommands();
    // Steps 6 and 7: adapters and the first search, once the event loop runs.
    QTimer::singleShot(0, this, &CVexmundDlg::startFirstSearch);
}

CVexmundDlg::~CVexmundDlg()
{
    closeWindow();
}

QWidget* CVexmundDlg::control(int id) const
{
    const auto it = m_controls.find(id);
    return it == m_controls.end() ? nullptr : it->second;
}

void CVexmundDlg::createControls()
{
    const res::DialogUnits units(font());
    setFixedSize(units.toPixelsX(res::MainDialogWidth), units.toPixelsY(res::MainDialogHeight));
    m_list = new discovery::CReportCtrl(this);
    m_controls = res::CreateControls(this, res::MainDialogControls(), units, {{discovery::CReportCtrl::ControlId, m_list}});
}

void CVexmundDlg::createDeviceList()
{
    m_list->setModel(&m_core->table());
    m_list->setBusyProbe([this] { return m_state.busy.load() == 1; });
    connect(&m_core->table(), &discovery::DeviceTable::itemChanged, this, &CVexmundDlg::onItemChanged);
    connect(&m_core->table(), &discovery::DeviceTable::linkStyleRefreshRequested, m_list,
            &discovery::CReportCtrl::RefreshLinkStyle);
    connect(m_list, &discovery::CReportCtrl::rowRightClicked, this, &CVexmundDlg::onRowRightClicked);

    m_connectMenu = new QMenu(QStringLiteral("connect"), this);
    for (auto [id, text] : {std::pair{MenuOpenBrowser, ids::MenuOpenBrowser}, std::pair{MenuShowQrCode, ids::MenuShowQr},
                            std::pair{MenuRemoteConfig, ids::MenuRemoteConfig}}) {
        QAction* action = m_connectMenu->addAction(LoadText(text));
        action->setData(id);
        // The web page, QR code and remote configuration windows are not part of the tool yet.
        action->setEnabled(false);
    }
}

void CVexmundDlg::connectCommands()
{
    auto button = [this](int id) { return static_cast<QAbstractButton*>(control(id)); };
    connect(button(1424), &QAbstractButton::clicked, this, &CVexmundDlg::onSystemConfig);
    connect(button(1063), &QAbstractButton::clicked, this, [this] { onLanguageChosen(0); });
    connect(button(1064), &QAbstractButton::clicked, this, [this] { onLanguageChosen(1); });
    connect(button(1002), &QAbstractButton::clicked, this, [this] {
        m_core->setSearchTimeSeconds(m_settings.searchTime());
        m_core->StartDeviceSearch();
    });
    connect(button(1036), &QAbstractButton::clicked, this, [this] { tickAll(true); });
    connect(button(1037), &QAbstractButton::clicked, this, &CVexmundDlg::invertTicks);
    connect(button(1022), &QAbstractButton::clicked, this, &CVexmundDlg::invertTicks);
    connect(button(1003), &QAbstractButton::clicked, this, [this](bool checked) { tickAll(checked); });
    connect(static_cast<QComboBox*>(control(1291)), &QComboBox::currentIndexChanged, this,
            [this](int index) { m_state.uploadTypeIndex = index; });
}

void CVexmundDlg::applyCaptions()
{
    res::ApplyCaptions(res::MainDialogControls(), m_controls);
    static_cast<QRadioButton*>(control(m_settings.language() == 1 ? 1064 : 1063))->setChecked(true);
}

void CVexmundDlg::setUpUploadTypes()
{
    auto* types = static_cast<QComboBox*>(control(1291));
    types->addItem(LoadText(ids::UploadConfigFile));
    types->addItem(LoadText(ids::UploadAudioFile));
    types->setCurrentIndex(1);
    m_state.uploadTypeIndex = 1;
}

void CVexmundDlg::openSettingsFile()
{
    const SettingsStartup startup = m_settingsFile->LoadAtStartup();
    TellSettingsNotice(NoticeAfterStartup(*m_settingsFile, startup), *m_prompts);
    if (startup.loadResult == kSettingsLoaded)
        static_cast<QCheckBox*>(control(1039))->setChecked(m_settingsFile->settings().lockDefaults != 0);
}

void CVexmundDlg::startFirstSearch()
{
    if (m_closed)
        return;
    if (!m_core->startFirstSearch()) {
        // No adapter: the window is ready and no search runs.
        m_firstSearchSettled = true;
        emit firstSearchSettled();
        return;
    }
    watchFirstSearch();
}

// The first search is settled when its logins are done (the command controls come back)
// and the version requests they queued have been answered or given up.
void CVexmundDlg::watchFirstSearch()
{
    auto* poll = new QTimer(this);
    connect(poll, &QTimer::timeout, this, [this, poll] {
        if (m_closed || (m_state.busy.load() == 0 && m_state.searchLogin.load() == 0 &&
                         m_core->access().versionQueue().size() == 0)) {
            poll->deleteLater();
            if (!m_firstSearchSettled) {
                m_firstSearchSettled = true;
                emit firstSearchSettled();
            }
        }
    });
    poll->start(200);
}

// ---- window port -------------------------------------------------------------------------

void CVexmundDlg::showTotalCount(int rows)
{
    static_cast<QLabel*>(control(1017))->setText(QString::number(rows));
}

void CVexmundDlg::showSearchStatus(const QString& text)
{
    static_cast<QLabel*>(control(1016))->setText(text);
}

void CVexmundDlg::setTickedCount(int ticked)
{
    m_tickedCount = ticked;
    static_cast<QLabel*>(control(1019))->setText(QString::number(ticked));
}

void CVexmundDlg::showCommandCounters(int successes, int failures)
{
    static_cast<QLabel*>(control(1026))->setText(QString::number(successes));
    static_cast<QLabel*>(control(1027))->setText(QString::number(failures));
}

void CVexmundDlg::setAdapterChoices(const QStringList& items)
{
    auto* combo = static_cast<QComboBox*>(control(1284));
    combo->clear();
    combo->addItems(items);
    combo->setCurrentIndex(items.isEmpty() ? -1 : 0);
}

int CVexmundDlg::selectedAdapterIndex()
{
    return static_cast<QComboBox*>(control(1284))->currentIndex();
}

QString CVexmundDlg::adapterChoiceText(int index)
{
    return static_cast<QComboBox*>(control(1284))->itemText(index);
}

void CVexmundDlg::setSearchButtonEnabled(bool enabled)
{
    control(1002)->setEnabled(enabled);
}

void CVexmundDlg::setCommandControlsEnabled(bool enabled)
{
    for (int id : kCommandControls)
        if (QWidget* widget = control(id))
            widget->setEnabled(enabled);
}

// ---- device list -------------------------------------------------------------------------

void CVexmundDlg::onItemChanged(int row, bool tickChanged, bool ticked)
{
    if (tickChanged)
        setTickedCount(m_tickedCount + (ticked ? 1 : -1));
}

void CVexmundDlg::tickAll(bool ticked)
{
    discovery::DeviceTable& table = m_core->table();
    for (int row = 0; row < table.RowCount(); ++row)
        table.SetTicked(row, ticked);
}

void CVexmundDlg::invertTicks()
{
    discovery::DeviceTable& table = m_core->table();
    for (int row = 0; row < table.RowCount(); ++row)
        table.SetTicked(row, !table.IsTicked(row));
}

void CVexmundDlg::onRowRightClicked(int row, const QPoint& globalPos)
{
    if (m_core->table().RowDevice(row))
        m_connectMenu->popup(globalPos);
}

// ---- private messages ---------------------------------------------------------------------

bool CVexmundDlg::event(QEvent* event)
{
    if (event->type() == access::RowUpdatesPendingEvent::type()) {
        static_cast<access::RowUpdatesPendingEvent*>(event)->poster()->drain(
            [this](const access::RowUpdate& update) { m_core->ApplyRowUpdate(update); });
        return true;
    }
    if (event->type() == access::RunFinishedEvent::type()) {
        onRunFinished();
        return true;
    }
    return QDialog::event(event);
}

// A configuration or setting worker ended. Once every device of the run is done the
// controls come back; when the run changed addresses, every row that now holds the fixed
// address of the Ethernet settings is marked, since two devices took the same one.
void CVexmundDlg::onRunFinished()
{
    access::DeviceAccess& access = m_core->access();
    const std::vector<DeviceRecord*> run = access.lists().configRun.snapshot();
    for (DeviceRecord* device : run)
        if (device->done.load() != 1)
            return;
    access.FinishCommand();
    if (m_state.addressUpdateCount.load() <= 1)
        return;
    const std::string fixedAddress(platform::FieldText(m_settingsFile->settings().lan.IPAddress));
    discovery::DeviceTable& table = m_core->table();
    for (int row = 0; row < table.RowCount(); ++row) {
        DeviceRecord* device = table.RowDevice(row);
        if (device && RecordText(*device, device->ipAddress) == fixedAddress)
            table.SetCell(row, access::StatusColumn, LoadText(ids::IpConflict));
    }
}

// ---- commands of the window ----------------------------------------------------------------

void CVexmundDlg::showAbout()
{
    CAboutDlg about(this);
    about.exec();
}

void CVexmundDlg::onSystemConfig()
{
    m_sysConfig->showCentred();
}

// The hidden language buttons: choosing the other language writes "Langue" (while "Begin"
// is set) and tells the user that it applies at the next start.
void CVexmundDlg::onLanguageChosen(int language)
{
    if (m_settings.language() == language)
        return;
    WriteLanguageChoice(platform::ExecutableDirectory(), language);
    m_prompts->showMessage(LoadText(language == 1 ? ids::RestartToApply : ids::RestartToApplyEn),
                           LoadText(ids::AppTitle));
}

void CVexmundDlg::keyPressEvent(QKeyEvent* event)
{
    // Esc never closes the main window.
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void CVexmundDlg::contextMenuEvent(QContextMenuEvent* event)
{
    // Only the free background opens the menu. Captions and group frames are part of it (as
    // Windows statics, they let the click through); a control that left the right click
    // unhandled (the list header, a button) does not.
    const QWidget* hit = childAt(event->pos());
    if (hit && !qobject_cast<const QLabel*>(hit) && !qobject_cast<const QGroupBox*>(hit))
        return;
    m_systemMenu->popup(event->globalPos());
}

void CVexmundDlg::closeEvent(QCloseEvent* event)
{
    const SettingsNotice notice = closeWindow();
    TellSettingsNotice(notice, *m_prompts);
    QDialog::closeEvent(event);
}

SettingsNotice CVexmundDlg::closeWindow()
{
    if (m_closed)
        return {};
    m_closed = true;
    // Closing, step 1: the lock-defaults state goes into the settings file.
    m_settingsFile->settings().lockDefaults = static_cast<QCheckBox*>(control(1039))->isChecked() ? 1 : 0;
    const SettingsNotice notice = NoticeAfterSave(*m_settingsFile, m_settingsFile->SaveSettings());
    // Steps 2 and 3: the threads stop (bounded), every session is logged out and every
    // record freed; then the SDK ends.
    m_core->stop();
    // Step 4: the child dialogs go with the window (Qt parent ownership).
    return notice;
}

} // namespace vx::app

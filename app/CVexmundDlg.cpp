/*
 * Builds the main window from the dialog template and serves as the core's WindowPort. ToolCore
 * writes through the port to the window's labels, counters, adapter combo and command controls.
 * Background threads reach the window only through posted events, which event() either drains or
 * passes to the core. The constructor fixes the start-up order: controls, the core, the device
 * list, the hidden child dialogs, the settings file, the wiring, and the first search once the
 * event loop runs. Closing saves the lock-defaults state and stops the core once, whether
 * closeEvent or the destructor gets there first.
 */
#include "app/CVexmundDlg.h"

#include "access/RowUpdatePoster.h"
#include "access/WindowEvents.h"
#include "app/CAboutDlg.h"
#include "app/CSettingSysConfigDlg.h"
#include "app/CommandButtons.h"
#include "core/DeviceLabels.h"
#include "app/MessageBoxPrompts.h"
#include "core/SettingsNoticeText.h"
#include "core/ToolCore.h"
#include "batch/ui/AddressButtons.h"
#include "config/editor/COtherSetDlg.h"
#include "device/DeviceRecord.h"
#include "discovery/ui/CReportCtrl.h"
#include "labels/ui/CCloudIDDlg.h"
#include "labels/ui/CDlgReportPrintPreview.h"
#include "labels/ui/PrinterChooser.h"
#include "platform/CodePage.h"
#include "remote/ui/RemoteMenuCommands.h"
#include "resources/AppIcon.h"
#include "resources/MainDialogIds.h"
#include "resources/MainDialogTemplate.h"
#include "resources/StringIds.h"
#include "resources/StringTables.h"
#include "sdk/player/Player.h"
#include "video/ui/VideoCommands.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

namespace vx::app {

using res::LoadText;

namespace {

// The controls that a running command disables (the busy state).
constexpr int kCommandControls[] = {
    ctl::SearchDevices,
    ctl::SystemConfig,
    ctl::TickAllButton,
    ctl::InvertTicksButton,
    ctl::AdapterChoice,
    ctl::UpgradeFile,
    ctl::BrowseUpgradeFile,
    ctl::UpgradeOneFile,
    ctl::UpgradeDirectory,
    ctl::BrowseUpgradeDirectory,
    ctl::UpgradeDirectoryButton,
    ctl::UploadType,
    ctl::UploadFile,
    ctl::BrowseUploadFile,
    ctl::StartUpload,
    ctl::SetIp,
    ctl::ExecuteSetIp,
    ctl::ExecuteConfig,
    ctl::AllNetworkOn,
    ctl::AllNetworkOff,
    ctl::SyncTime,
    ctl::RebootDevices,
    ctl::SimpleRestore,
    ctl::FullRestore,
    ctl::PlayTicked,
    ctl::SetOsd,
    ctl::ExecuteOsd,
    ctl::SpeakerLightAgeing,
    ctl::ExecuteAgeing,
    ctl::CustomVersion,
    ctl::ExecuteCustomVersion,
    ctl::ConfigureOther,
    ctl::ImageTest,
    ctl::LabelPrint,
    ctl::LockDefaults,
    ctl::UpgradeFileLabel,
    ctl::UpgradeDirLabel,
};

} // namespace

// When no prompts are passed, the window makes a MessageBoxPrompts parented to itself and keeps it
// in m_ownPrompts. Every later prompt goes through m_prompts in either case.
CVexmundDlg::CVexmundDlg(core::IniSettings& settings, std::string settingsDirectory, platform::UserPrompts* prompts,
                         QWidget* parent)
    : QDialog(parent)
    , m_settings(settings)
    , m_settingsDirectory(std::move(settingsDirectory))
    , m_ownPrompts(prompts ? nullptr : std::make_unique<MessageBoxPrompts>(this))
    , m_prompts(prompts ? prompts : m_ownPrompts.get())
{
    // The font must be set before createControls, because the template's dialog units are
    // converted to pixels with this font.
    setFont(res::DialogFont());
    setWindowTitle(LoadText(ids::AppTitle));
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowCloseButtonHint);
    // The language flag is set before the core exists, so its threads never see an unset value.
    m_state.languageEnglish = settings.language() == 1 ? 1 : 0;

    // Opening: captions and the language radio button first.
    createControls();
    // Captions need m_controls, so they come after createControls.
    applyCaptions();
    // The system menu and the icons (shown by the window manager while minimised).
    m_systemMenu = new QMenu(this);
    const QString about = LoadText(ids::AboutMenuItem);
    if (!about.isEmpty()) {
        m_systemMenu->addSeparator();
        m_systemMenu->addAction(about, this, &CVexmundDlg::showAbout);
    }
    setWindowIcon(res::AppIcon());
    // Upload types; the success and failure counters stay hidden (template).
    setUpUploadTypes();
    // The core (settings file, SDK with its callbacks and threads), then the player.
    m_core = std::make_unique<core::ToolCore>(static_cast<access::WindowPort&>(*this), m_state,
                                        m_settingsDirectory);
    connect(m_core.get(), &core::ToolCore::firstSearchSettled, this, &CVexmundDlg::firstSearchSettled);
    m_core->discovery().setSearchTimeSeconds(m_settings.searchTime());
    m_core->access().setReadBack(m_settings.readBack());
    m_core->start();
    IP_ZKW_Init();
    // The device list on the device table; both counters show "0".
    createDeviceList();
    // setTickedCount also resets m_tickedCount, the base that onItemChanged adjusts by one per
    // tick change.
    showTotalCount(0);
    setTickedCount(0);
    // The child dialogs, created hidden.
    m_qrDialog = new labels::CCloudIDDlg(*m_prompts, this);
    m_sysConfig = new CSettingSysConfigDlg(m_settings, m_settingsDirectory, *m_prompts, this);
    // The editor needs the core's settings file. It must exist before openSettingsFile reloads its
    // pages and before connectCommands wires its button.
    m_editor = new config::editor::COtherSetDlg(m_core->settingsFile(), *m_prompts, this);
    // The settings file (written anew when it cannot be loaded).
    openSettingsFile();
    connectCommands();
    // Adapters and the first search, once the event loop runs.
    QTimer::singleShot(0, this, &CVexmundDlg::startFirstSearch);
}

CVexmundDlg::~CVexmundDlg()
{
    // After closeEvent has run, this call returns at once. When the window is destroyed without a
    // close event, the settings are still saved and the core stopped here, but the notice is
    // discarded.
    closeWindow();
}

// An id missing from the template ends the process rather than returning null.
// setCommandControlsEnabled checks membership itself instead of calling this.
QWidget* CVexmundDlg::controlWidget(int id) const
{
    const auto it = m_controls.find(id);
    if (it == m_controls.end())
        qFatal("main window: no control %d", id);
    return it->second;
}

void CVexmundDlg::createControls()
{
    const res::DialogUnits units(font());
    setFixedSize(units.toPixelsX(res::MainDialogWidth), units.toPixelsY(res::MainDialogHeight));
    m_list = new discovery::CReportCtrl(this);
    // The list is made first and passed in for its control id, so CreateControls places it in the
    // layout and m_controls holds it like any template control.
    m_controls = res::CreateControls(this, res::MainDialogControls(), units, {{discovery::CReportCtrl::ControlId, m_list}});
}

void CVexmundDlg::createDeviceList()
{
    m_list->setModel(&m_core->table());
    // The list asks this probe for the shared busy flag, which is 1 while a command runs.
    m_list->setBusyProbe([this] { return m_state.busy.load() == 1; });
    connect(&m_core->table(), &discovery::DeviceTable::itemChanged, this, &CVexmundDlg::onItemChanged);
    connect(&m_core->table(), &discovery::DeviceTable::linkStyleRefreshRequested, m_list,
            &discovery::CReportCtrl::RefreshLinkStyle);
    connect(m_list, &discovery::CReportCtrl::rowRightClicked, this, &CVexmundDlg::onRowRightClicked);
    // A double click opens the row's device in a single view. The main-stream box is read at click
    // time, not when the handler was wired.
    connect(m_list, &discovery::CReportCtrl::rowDoubleClicked, this, [this](int row) {
        video::OpenSingleView(*this, m_core->access(), m_core->table().RowDevice(row),
                              control<QCheckBox>(ctl::MainStreamPlay)->isChecked());
    });

    m_connectMenu = new QMenu(QStringLiteral("connect"), this);
    // Each action carries its menu id as data. Only the QR entry is connected here;
    // connectRemoteMenu finds the other two by that data, so it must run after the actions are
    // added.
    for (auto [id, text] : {std::pair{MenuOpenBrowser, ids::MenuOpenBrowser}, std::pair{MenuShowQrCode, ids::MenuShowQr},
                            std::pair{MenuRemoteConfig, ids::MenuRemoteConfig}}) {
        QAction* action = m_connectMenu->addAction(LoadText(text));
        action->setData(id);
        if (id == MenuShowQrCode)
            connect(action, &QAction::triggered, this, &CVexmundDlg::showQrCodeOfSelectedRow);
    }
    connectRemoteMenu();
}

void CVexmundDlg::connectCommands()
{
    auto button = [this](int id) { return control<QAbstractButton>(id); };
    connect(button(ctl::SystemConfig), &QAbstractButton::clicked, this, &CVexmundDlg::onSystemConfig);
    connect(button(ctl::LanguageChinese), &QAbstractButton::clicked, this, [this] { onLanguageChosen(0); });
    connect(button(ctl::LanguageEnglish), &QAbstractButton::clicked, this, [this] { onLanguageChosen(1); });
    // Search time and read-back are pushed again before every search, so a saved system
    // configuration applies to the next search without a restart.
    connect(button(ctl::SearchDevices), &QAbstractButton::clicked, this, [this] {
        m_core->discovery().setSearchTimeSeconds(m_settings.searchTime());
    m_core->access().setReadBack(m_settings.readBack());
        m_core->discovery().StartDeviceSearch();
    });
    connect(button(ctl::TickAllButton), &QAbstractButton::clicked, this, [this] { tickAll(true); });
    connect(button(ctl::InvertTicksButton), &QAbstractButton::clicked, this, &CVexmundDlg::invertTicks);
    connect(button(ctl::InvertTicksBox), &QAbstractButton::clicked, this, &CVexmundDlg::invertTicks);
    // The tick-all box ticks or unticks every row according to its new checked state. The invert
    // box and the invert button both flip each row.
    connect(button(ctl::TickAllBox), &QAbstractButton::clicked, this, [this](bool checked) { tickAll(checked); });
    WireCommandButtons([this](int id) { return control<QAbstractButton>(id); }, *m_core, this);
    WireUpgradeControls([this](int id) { return control<QAbstractButton>(id); },
                        [this](int id) { return control<QLineEdit>(id); }, *m_core, this);
    WireUploadRow([this](int id) { return control<QAbstractButton>(id); }, control<QLineEdit>(ctl::UploadFile), *m_core, this);
    WireEditorButton(button, *m_editor, this);
    connect(control<QAbstractButton>(ctl::LabelPrint), &QAbstractButton::clicked, this, &CVexmundDlg::printLabel);
    // The upload type is mirrored into m_state so background threads read it without touching the
    // widget.
    connect(control<QComboBox>(ctl::UploadType), &QComboBox::currentIndexChanged, this,
            [this](int index) { m_state.uploadTypeIndex = index; });
    batch::WireAddressButtons(*this, m_core->addressAssignment(), m_core->settingsFile(), m_core->discovery(), button);
}

void CVexmundDlg::applyCaptions()
{
    res::ApplyCaptions(res::MainDialogControls(), m_controls);
    // The radio button follows the stored language: 1 checks English, any other value checks
    // Chinese.
    control<QRadioButton>(m_settings.language() == 1 ? ctl::LanguageEnglish : ctl::LanguageChinese)->setChecked(true);
}

void CVexmundDlg::setUpUploadTypes()
{
    auto* types = control<QComboBox>(ctl::UploadType);
    types->addItem(LoadText(ids::UploadConfigFile));
    types->addItem(LoadText(ids::UploadAudioFile));
    // This runs before connectCommands connects currentIndexChanged, so the shared index is
    // written directly below. Index 1 is UploadTypeAudio.
    types->setCurrentIndex(1);
    m_state.uploadTypeIndex = 1;
}

void CVexmundDlg::openSettingsFile()
{
    settings::SettingsFile& file = m_core->settingsFile();
    const settings::SettingsStartup startup = file.LoadAtStartup();
    // The startup notice is passed on whatever the load result; only a successful load refreshes
    // the editor pages and the lock-defaults box from the file.
    core::TellSettingsNotice(settings::NoticeAfterStartup(file, startup), *m_prompts);
    if (startup.loadResult == settings::kSettingsLoaded) {
        m_editor->ReloadPages();
        control<QCheckBox>(ctl::LockDefaults)->setChecked(file.settings().lockDefaults != 0);
    }
}

void CVexmundDlg::startFirstSearch()
{
    if (!m_closed)
        m_core->startFirstSearch();
}

// ---- window port -------------------------------------------------------------------------

void CVexmundDlg::showTotalCount(int rows)
{
    control<QLabel>(ctl::TotalCount)->setText(QString::number(rows));
}

void CVexmundDlg::showSearchStatus(const QString& text)
{
    control<QLabel>(ctl::TotalLabel)->setText(text);
}

void CVexmundDlg::setTickedCount(int ticked)
{
    // The count is kept in m_tickedCount so single tick changes can adjust it without recounting
    // the table.
    m_tickedCount = ticked;
    control<QLabel>(ctl::TickedCount)->setText(QString::number(ticked));
}

void CVexmundDlg::showCommandCounters(int successes, int failures)
{
    control<QLabel>(ctl::SuccessCount)->setText(QString::number(successes));
    control<QLabel>(ctl::FailureCount)->setText(QString::number(failures));
}

void CVexmundDlg::setAdapterChoices(const QStringList& items)
{
    auto* combo = control<QComboBox>(ctl::AdapterChoice);
    combo->clear();
    combo->addItems(items);
    // An empty list leaves no selection (index -1); otherwise the first adapter is selected.
    combo->setCurrentIndex(items.isEmpty() ? -1 : 0);
}

int CVexmundDlg::selectedAdapterIndex()
{
    return control<QComboBox>(ctl::AdapterChoice)->currentIndex();
}

QString CVexmundDlg::adapterChoiceText(int index)
{
    return control<QComboBox>(ctl::AdapterChoice)->itemText(index);
}

void CVexmundDlg::setSearchButtonEnabled(bool enabled)
{
    control<QWidget>(ctl::SearchDevices)->setEnabled(enabled);
}

void CVexmundDlg::setCommandControlsEnabled(bool enabled)
{
    // Ids that the template does not create are skipped.
    for (int id : kCommandControls)
        if (QWidget* widget = m_controls.count(id) ? m_controls.at(id) : nullptr)
            widget->setEnabled(enabled);
}

// ---- device list -------------------------------------------------------------------------

void CVexmundDlg::onItemChanged(int row, bool tickChanged, bool ticked)
{
    // Each change moves the count by one: with 3 ticked, ticking a row shows 4 and unticking a row
    // shows 2.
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
    // Rows without a device record open no menu.
    if (m_core->table().RowDevice(row))
        m_connectMenu->popup(globalPos);
}

DevicePtr CVexmundDlg::firstSelectedDevice() const
{
    const int row = m_list->firstSelectedRow();
    // A negative row means nothing is selected, which yields a null device.
    return row >= 0 ? m_core->table().RowDevice(row) : nullptr;
}

// "查看设备二维码": the code of the first selected row's camera, as the other menu commands.
void CVexmundDlg::showQrCodeOfSelectedRow()
{
    if (const DevicePtr device = firstSelectedDevice())
        m_qrDialog->showForDevice(core::LabelDeviceOf(*device));
}

// "打开设备浏览器" and "远程配置" act on the first selected row.
void CVexmundDlg::connectRemoteMenu()
{
    for (QAction* action : m_connectMenu->actions()) {
        const int id = action->data().toInt();
        if (id == MenuOpenBrowser)
            connect(action, &QAction::triggered, this, [this] {
                const int row = m_list->firstSelectedRow();
                // Without a selection the browser command does nothing. The address is taken from
                // cell 0, the address column.
                if (row >= 0)
                    remote::OpenDeviceBrowser(m_core->table().RowDevice(row), m_core->table().GetCellText(row, 0),
                                              *m_prompts);
            });
        else if (id == MenuRemoteConfig)
            connect(action, &QAction::triggered, this, [this] {
                remote::OpenRemoteConfig(*this, m_core->table().RowDevice(m_list->firstSelectedRow()),
                                         m_state.languageEnglish.load() == 1, *m_prompts);
            });
    }
}

// "标签打印": the label of the first selected row's camera. The list's current row (the focus)
// does not count: it may be a row the user never selected.
void CVexmundDlg::printLabel()
{
    const DevicePtr device = firstSelectedDevice();
    // With no selection the values stay default-constructed, and the preview receives a null
    // device rather than these values.
    const labels::LabelDevice values = device ? core::LabelDeviceOf(*device) : labels::LabelDevice{};
    labels::SystemPrintDialog printers(labels::DefaultLabelPdfPath(QString::fromStdString(values.ipAddress)));
    labels::CDlgReportPrintPreview::openForDevice(device ? &values : nullptr, *m_prompts, printers, this);
}

// ---- private messages ---------------------------------------------------------------------

bool CVexmundDlg::event(QEvent* event)
{
    // The hand-over is recorded for every event before any field is read, so the sanitizer sees it
    // ahead of the first read.
    access::TakeWindowEvent(event);
    if (event->type() == access::RowUpdatesPendingEvent::type()) {
        // One event drains the poster's queue in bounded slices, applying each update through the
        // discovery layer. It is then consumed.
        static_cast<access::RowUpdatesPendingEvent*>(event)->poster()->drain(
            [this](const access::RowUpdate& update) { m_core->discovery().ApplyRowUpdate(update); });
        return true;
    }
    // Every notification type derives from WindowNotification. The core decides whether it handles
    // one; unhandled notifications, like all other events, go on to QDialog.
    if (const auto* notification = dynamic_cast<const access::WindowNotification*>(event))
        if (m_core->handleNotification(*notification))
            return true;
    return QDialog::event(event);
}

// ---- commands of the window ----------------------------------------------------------------

void CVexmundDlg::showAbout()
{
    // The About dialog is modal and built anew on each call.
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
    // m_settings is never changed here, so both the running language and this comparison keep
    // their start-up value until the next start.
    if (m_settings.language() == language)
        return;
    core::WriteLanguageChoice(m_settingsDirectory, language);
    // The message is chosen by the language being switched to: RestartToApply when switching to
    // English, RestartToApplyEn when switching to Chinese.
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
    // Labels and group boxes count as background here. Example: a right click on a caption opens
    // the system menu, while one on a button, which childAt returns, opens nothing.
    if (hit && !qobject_cast<const QLabel*>(hit) && !qobject_cast<const QGroupBox*>(hit))
        return;
    m_systemMenu->popup(event->globalPos());
}

void CVexmundDlg::closeEvent(QCloseEvent* event)
{
    // The save notice is shown only on a real close. The destructor's call saves the same way but
    // shows nothing.
    const settings::SettingsNotice notice = closeWindow();
    core::TellSettingsNotice(notice, *m_prompts);
    QDialog::closeEvent(event);
}

settings::SettingsNotice CVexmundDlg::closeWindow()
{
    // m_closed makes closing run once; later calls return an empty notice.
    if (m_closed)
        return {};
    m_closed = true;
    // Closing: the lock-defaults state goes into the settings file first.
    settings::SettingsFile& file = m_core->settingsFile();
    // The checkbox state must be copied in before SaveSettings, or the saved file would keep the
    // value loaded at start-up.
    file.settings().lockDefaults = control<QCheckBox>(ctl::LockDefaults)->isChecked() ? 1 : 0;
    // The notice is computed from this save's result, before the core stops.
    const settings::SettingsNotice notice = settings::NoticeAfterSave(file, file.SaveSettings());
    // Then the threads stop (joined), every session is logged out and the table
    // lets its records go; then the SDK ends.
    m_core->stop();
    // The child dialogs go with the window (Qt parent ownership).
    return notice;
}

} // namespace vx::app

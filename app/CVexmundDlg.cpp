#include "app/CVexmundDlg.h"

#include "app/CAboutDlg.h"
#include "app/CSettingSysConfigDlg.h"
#include "app/MessageBoxPrompts.h"
#include "app/SettingsFile.h"
#include "platform/ExecutableDirectory.h"
#include "resources/AppIcon.h"
#include "resources/MainDialogTemplate.h"
#include "resources/StringIds.h"
#include "resources/StringTables.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

namespace vx::app {

using res::LoadText;

CVexmundDlg::CVexmundDlg(ProcessSettings& settings, QWidget* parent)
    : QDialog(parent)
    , m_settings(settings)
    , m_ownPrompts(std::make_unique<MessageBoxPrompts>(this))
    , m_prompts(m_ownPrompts.get())
{
    setFont(res::DialogFont());
    setWindowTitle(LoadText(ids::AppTitle));
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowCloseButtonHint);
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
    // Steps 5d and 5e: the child dialogs, created hidden, then the settings file.
    m_sysConfig = new CSettingSysConfigDlg(m_settings, platform::ExecutableDirectory(), *m_prompts, this);
    m_settingsFile = std::make_unique<SettingsFile>(platform::ExecutableDirectory());
    openSettingsFile();
    // Steps 6 and 7: adapters and the first search, once the event loop runs.
    QTimer::singleShot(0, this, &CVexmundDlg::startFirstSearch);
}

void CVexmundDlg::startFirstSearch()
{
    emit firstSearchSettled();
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
    m_controls = res::CreateControls(this, res::MainDialogControls(), units);

    connect(static_cast<QPushButton*>(control(1424)), &QPushButton::clicked, this, &CVexmundDlg::onSystemConfig);
    connect(static_cast<QRadioButton*>(control(1063)), &QRadioButton::clicked, this, [this] { onLanguageChosen(0); });
    connect(static_cast<QRadioButton*>(control(1064)), &QRadioButton::clicked, this, [this] { onLanguageChosen(1); });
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
}

void CVexmundDlg::openSettingsFile()
{
    const SettingsStartup startup = m_settingsFile->LoadAtStartup();
    if (startup.loadResult == kSettingsLoaded)
        static_cast<QCheckBox*>(control(1039))->setChecked(m_settingsFile->settings().lockDefaults != 0);
}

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
    m_systemMenu->popup(event->globalPos());
}

void CVexmundDlg::closeEvent(QCloseEvent* event)
{
    closeWindow();
    QDialog::closeEvent(event);
}

void CVexmundDlg::closeWindow()
{
    if (m_closed)
        return;
    m_closed = true;
    // Closing, step 1: the lock-defaults state goes into the settings file.
    m_settingsFile->settings().lockDefaults = static_cast<QCheckBox*>(control(1039))->isChecked() ? 1 : 0;
    m_settingsFile->SaveSettings();
}

} // namespace vx::app

/*
 * A dialog whose client area the remote configuration library fills. The first show opens a
 * library handle for the device. Every show and resize places the library's pages over the window
 * in screen coordinates. Closing or destruction hides the pages and then releases the handle,
 * once.
 */
#include "remote/ui/CRemoteCfgDlg.h"

#include "remote/RemoteCommands.h"
#include "resources/DialogTemplate.h"
#include "resources/StringIds.h"
#include "resources/StringTables.h"
#include "sdk/remotecfg/RemoteCfg.h"

#include <QCloseEvent>

namespace vx::remote {

CRemoteCfgDlg::CRemoteCfgDlg(DevicePtr device, bool english, QWidget* parent)
    : QDialog(parent), m_device(std::move(device)), m_english(english)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setModal(false);
    setFont(res::DialogFont());
    const res::DialogUnits units(font());
    resize(units.toPixelsX(WidthDlu), units.toPixelsY(HeightDlu));
}

CRemoteCfgDlg::~CRemoteCfgDlg() { releaseLibrary(); }

void CRemoteCfgDlg::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    setWindowTitle(res::LoadText(ids::MenuRemoteConfig));
    // Only a window without a handle opens one; after releaseLibrary the device reference is gone,
    // so a later show opens none.
    if (m_handle == 0 && m_device) {
        const RemoteLogin login = RemoteLoginOf(*m_device, m_english);
        m_handle = CFG_UC_Init(login.ipAddress.c_str(), login.port, login.userName.c_str(), login.password.c_str(),
                               login.language, this);
    }
    placePages();
}

void CRemoteCfgDlg::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    placePages();
}

// The pages cover the client area, given to the library in screen coordinates.
void CRemoteCfgDlg::placePages()
{
    // A handle of 0 or below means the library refused or the handle was released; placing pages
    // while the window is hidden is skipped.
    if (m_handle <= 0 || !isVisible())
        return;
    const QPoint topLeft = mapToGlobal(QPoint(0, 0));
    CFG_UC_ShowModelessDlg(m_handle, {topLeft.x(), topLeft.y(), topLeft.x() + width(), topLeft.y() + height()});
}

void CRemoteCfgDlg::closeEvent(QCloseEvent* event)
{
    releaseLibrary();
    QDialog::closeEvent(event);
}

void CRemoteCfgDlg::releaseLibrary()
{
    if (m_handle > 0) {
        CFG_UC_ShowModelessDlg(m_handle, {0, 0, 0, 0});
        CFG_UC_UnInit(m_handle);
    }
    // Cleared so that the destructor's call after closeEvent does nothing.
    m_handle = 0;
    m_device.reset();
}

} // namespace vx::remote

#pragma once
// The remote configuration window (dialog 155, 600 x 342 dialog units, title "远程配置"): no
// controls of its own; the remote-configuration library shows the camera's pages in its client
// area. Modeless, one per command, several at once; it deletes itself when closed.
//   Opening: the title; a library handle if it has none (CFG_UC_Init with the device's address,
//   port, user and password and the tool's language), then the pages over the client area.
//   Closing: with a handle above 0 the pages are hidden first (four zeros), then the handle is
//   released; handle and device reference become none.
// A handle of 0 or less (the library refused) leaves the window empty and closing skips the
// library.

#include "device/DeviceRecord.h"

#include <QDialog>

namespace vx::remote {

class CRemoteCfgDlg final : public QDialog {
    Q_OBJECT
public:
    static constexpr int ResourceId = 155;
    static constexpr int WidthDlu = 600;
    static constexpr int HeightDlu = 342;

    CRemoteCfgDlg(DevicePtr device, bool english, QWidget* parent);
    ~CRemoteCfgDlg() override;

    int libraryHandle() const { return m_handle; }
    const DevicePtr& device() const { return m_device; }

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void placePages();
    void releaseLibrary();

    DevicePtr m_device;
    const bool m_english;
    int m_handle = 0;
};

} // namespace vx::remote

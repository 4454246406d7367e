#pragma once
// The image test window: borderless, over the whole screen, black; the device being tested
// plays in it with its version in the bar at the bottom. Enter and Escape do nothing; a double
// click ends the test, which stops both of its threads (joined) before the window closes.

#include "video/ImageTestRunner.h"

#include <QDialog>

#include <memory>

namespace vx::video {

class CImageTestShowVersionDlg;
class ImageTestDevices;
class VideoSurface;

class CImageTestDlg final : public QDialog {
public:
    CImageTestDlg(ImageTestDevices& devices, ImageTestSetup setup, QWidget* parent = nullptr);
    ~CImageTestDlg() override;

    ImageTestRunner& runner() { return *m_runner; }
    VideoSurface* surface() const { return m_surface; }
    CImageTestShowVersionDlg* versionBar() const { return m_versionBar; }
    void done(int result) override;

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    VideoSurface* m_surface = nullptr;
    CImageTestShowVersionDlg* m_versionBar = nullptr;
    std::unique_ptr<ImageTestRunner> m_runner;
    bool m_started = false;
};

} // namespace vx::video

#pragma once
// The single view "播放": one camera in a black window. Its sound is opened but not heard
// (only the image test turns sound on). Playback starts once the window is on screen (a queued
// call after it is shown): a direct login (up to three tries, each waiting up to 1.5 s for the
// camera's answer), then the stream of the chosen kind. A camera that cannot be logged in
// leaves the view black, without a message. A double click toggles full screen (frameless,
// over the whole screen) and back. Closing stops the stream, then the port, and waits 200 ms
// before the window goes; the session stays open. The logins, the stream's start and stop and
// the pause run on the view's worker (video/SingleView.h): the window's thread never waits for
// them.

#include "device/DeviceRecord.h"
#include "video/SingleView.h"
#include "video/StreamOwner.h"

#include <QDialog>

namespace vx::access {
class DeviceAccess;
}

namespace vx::video {

class VideoSurface;

class WatchVideo final : public QDialog {
public:
    WatchVideo(vx::access::DeviceAccess& access, DevicePtr device, bool mainStream, QWidget* parent = nullptr);
    ~WatchVideo() override;

    bool isFullScreenView() const { return m_fullScreen; }
    const StreamOwner& owner() const { return m_owner; }
    VideoSurface* surface() const { return m_surface; }
    // How many logins the start tried (tests).
    int loginAttempts() const { return m_view.loginAttempts(); }
    void done(int result) override;

protected:
    void showEvent(QShowEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:

    vx::access::DeviceAccess& m_access;
    DevicePtr m_device;
    StreamKind m_kind;
    StreamOwner m_owner;
    VideoSurface* m_surface = nullptr;
    bool m_fullScreen = false;
    QRect m_normalGeometry; // where the view was before full screen
    bool m_started = false;
    bool m_closing = false;
    // Last: destroyed (its worker joined) before anything it uses.
    SingleView m_view;
};

} // namespace vx::video

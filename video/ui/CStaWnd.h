#pragma once
// One cell of the grid: black, the video of its device when it plays, and a 5-pixel frame by
// the device's last batch result: green for a success, red for a failure, none otherwise. The
// picture lies inside the frame's 5 pixels, so the frame hides none of it.

#include "device/DeviceRecord.h"
#include "video/ui/VideoSurface.h"

namespace vx::video {

class CStaWnd final : public VideoSurface {
public:
    // The cells' control identifier.
    static constexpr int ControlId = 65535;
    static constexpr int FrameWidth = 5;

    explicit CStaWnd(QWidget* parent = nullptr);
    void setDevice(DevicePtr device) { m_device = std::move(device); }
    const DevicePtr& device() const { return m_device; }
    // The frame colour now (none: an invalid colour).
    QColor frameColour() const;

protected:
    void paintOverlay(QPainter& painter) override;

private:
    DevicePtr m_device;
};

} // namespace vx::video

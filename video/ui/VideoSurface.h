#pragma once
// A widget that shows a player port's pictures: it owns the player's target (its handle for
// IP_ZKW_Play), tells it the size it paints at, and paints the latest picture over black. The
// player wakes it with one queued call per new picture at most; it never decodes or scales.

#include "sdk/player/VideoTarget.h"

#include <QWidget>

#include <cstdint>
#include <functional>
#include <memory>

namespace vx::video {

class VideoSurface : public QWidget {
public:
    explicit VideoSurface(QWidget* parent = nullptr);
    ~VideoSurface() override;

    std::weak_ptr<vx::player::VideoTarget> target() const { return m_target; }
    // Pictures painted so far (each distinct picture counted once).
    uint64_t paintedPictures() const { return m_painted; }
    bool hasPicture() const { return m_picture != nullptr; }
    // Called on this widget's thread for each picture the first time it is painted (the
    // benchmarks' latency from a block's arrival to its picture on screen).
    void setPaintObserver(std::function<void(const vx::player::Picture&)> observer) { m_observer = std::move(observer); }
    // Where the picture is painted: the widget less its picture margin on every side.
    QRect pictureRect() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    // Drawn over the picture (the grid's frames).
    virtual void paintOverlay(class QPainter& painter);
    // Black kept around the picture, so that an overlay drawn there (a frame) hides none of it.
    void setPictureMargin(int pixels);

private:
    void takePicture();

    std::shared_ptr<vx::player::VideoTarget> m_target;
    std::shared_ptr<const vx::player::Picture> m_picture;
    uint64_t m_painted = 0;
    uint64_t m_lastSequence = 0;
    int m_pictureMargin = 0;
    std::function<void(const vx::player::Picture&)> m_observer;
};

} // namespace vx::video

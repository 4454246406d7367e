#pragma once
// Where a port's pictures go: the window handle of IP_ZKW_Play. The widget that shows the
// video owns one (through a shared pointer) and tells it the size it paints at; the decoding
// side publishes each new picture scaled to that size. Only the latest picture is kept, and
// the widget is woken at most once until it has taken it, so nothing queues up however slow
// the painting is.
//
// Threads: publish() on a decoding thread, everything else on the widget's thread. A target
// is found by its address only while it lives (the library never touches a freed target).

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace vx::player {

// 32-bit pixels, bytes B, G, R, 255 (QImage::Format_RGB32 on a little-endian machine).
struct Picture {
    int width = 0;
    int height = 0;
    int stride = 0; // bytes per line
    std::vector<uint8_t> pixels;
    uint64_t sequence = 0;     // counts the pictures decoded by the port
    int64_t arrivalNs = 0;     // steady clock when the block of this picture arrived
};

class VideoTarget final {
public:
    static std::shared_ptr<VideoTarget> create();
    ~VideoTarget();
    VideoTarget(const VideoTarget&) = delete;
    VideoTarget& operator=(const VideoTarget&) = delete;

    // The live target at this address, or none.
    static std::shared_ptr<VideoTarget> find(const void* handle);

    // The size to scale to; 0 × 0 keeps the stream's own size.
    void setSize(int width, int height);
    int width() const { return m_width; }
    int height() const { return m_height; }

    // Called (on the decoding thread) when a picture waits and none was waiting before.
    void setListener(std::function<void()> listener);

    void publish(std::shared_ptr<const Picture> picture);
    // No picture from now on (the stream is gone): take() gives none and the widget paints
    // black, the views' state for a camera without a picture. Wakes the listener as a picture
    // does; not counted in published().
    void clear();
    uint64_t cleared() const { return m_cleared; }
    // The latest picture (none before the first or after clear()); the next publish wakes the
    // listener again.
    std::shared_ptr<const Picture> take();
    uint64_t published() const { return m_published; }

private:
    VideoTarget() = default;

    std::atomic<int> m_width{0};
    std::atomic<int> m_height{0};
    std::atomic<uint64_t> m_published{0};
    std::atomic<uint64_t> m_cleared{0};
    std::atomic<bool> m_waiting{false};
    std::mutex m_lock;
    std::shared_ptr<const Picture> m_latest;
    std::function<void()> m_listener;
};

} // namespace vx::player

#include "sdk/player/VideoTarget.h"

#include <map>
#include <utility>

namespace vx::player {
namespace {

// Live targets by address, so that a handle given to the C API is checked before use.
std::mutex g_registryLock;
std::map<const void*, std::weak_ptr<VideoTarget>>& Registry()
{
    static std::map<const void*, std::weak_ptr<VideoTarget>> registry;
    return registry;
}

constexpr int MaxSide = 8192;

} // namespace

std::shared_ptr<VideoTarget> VideoTarget::create()
{
    std::shared_ptr<VideoTarget> target(new VideoTarget);
    std::lock_guard guard(g_registryLock);
    Registry()[target.get()] = target;
    return target;
}

VideoTarget::~VideoTarget()
{
    std::lock_guard guard(g_registryLock);
    Registry().erase(this);
}

std::shared_ptr<VideoTarget> VideoTarget::find(const void* handle)
{
    std::lock_guard guard(g_registryLock);
    const auto it = Registry().find(handle);
    return it == Registry().end() ? nullptr : it->second.lock();
}

void VideoTarget::setSize(int width, int height)
{
    const bool valid = width > 0 && height > 0 && width <= MaxSide && height <= MaxSide;
    m_width = valid ? width : 0;
    m_height = valid ? height : 0;
}

void VideoTarget::setListener(std::function<void()> listener)
{
    std::lock_guard guard(m_lock);
    m_listener = std::move(listener);
}

void VideoTarget::publish(std::shared_ptr<const Picture> picture)
{
    // The picture it replaces is let go after the lock: the widget's take() waits for this
    // lock, and a decoding thread runs as batch work, so it may lose its core while holding it.
    std::shared_ptr<const Picture> replaced;
    std::lock_guard guard(m_lock);
    replaced = std::exchange(m_latest, std::move(picture));
    ++m_published;
    if (!m_waiting.exchange(true) && m_listener)
        m_listener();
}

void VideoTarget::clear()
{
    std::shared_ptr<const Picture> replaced;
    std::lock_guard guard(m_lock);
    replaced = std::exchange(m_latest, nullptr);
    ++m_cleared;
    if (!m_waiting.exchange(true) && m_listener)
        m_listener();
}

std::shared_ptr<const Picture> VideoTarget::take()
{
    std::lock_guard guard(m_lock);
    m_waiting = false;
    return m_latest;
}

} // namespace vx::player

#pragma once
// The encoded video loops of the fleet, one per camera address and picture (codec, size, rate,
// key interval), encoded on the worker thread the first time a stream of that camera is played
// and kept while the simulator runs (the address is drawn into the picture, so each camera has
// its own loop; an RTSP stream whose encoder settings change gets a loop of its own). The G.711
// tone is shared by every stream with sound, the AAC tone (encoded once on the worker) by every
// RTSP stream with AAC. Loop thread only, apart from the encoding itself.

#include "camsim/AacTone.h"
#include "camsim/MediaLoops.h"
#include "camsim/Worker.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace vx::camsim {

class StreamLibrary final {
public:
    using Ready = std::function<void(std::shared_ptr<const VideoLoop>)>; // null when encoding failed
    using AacReady = std::function<void(std::shared_ptr<const AacLoop>)>; // null when encoding failed
    using Poster = std::function<bool(std::function<void()>)>;           // runs a task on the loop thread

    StreamLibrary(Worker& worker, Poster toLoop);

    // Calls ready (on the loop thread, maybe at once) with the loop of that address and stream.
    void request(const std::string& address, uint32_t stream, int64_t clockStart, Ready ready);
    // The same for any picture; the spec's clockStart counts only for the first request.
    void request(const VideoLoopSpec& spec, Ready ready);
    void requestAac(AacReady ready);
    const std::shared_ptr<const AudioLoop>& audio() const { return m_audio; }
    size_t loopCount() const { return m_loops.size(); }

private:
    using Key = std::string; // address, codec, size, rate, key interval, length

    Worker& m_worker;
    Poster m_toLoop;
    std::shared_ptr<const AudioLoop> m_audio;
    std::map<Key, std::shared_ptr<const VideoLoop>> m_loops;
    std::map<Key, std::vector<Ready>> m_waiting;
    std::shared_ptr<const AacLoop> m_aac;
    bool m_aacFailed = false;
    std::vector<AacReady> m_aacWaiting;
};

} // namespace vx::camsim

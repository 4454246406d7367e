#pragma once
// The image test's two threads and the lists they share.
//
// The search thread runs one cycle every 6 s on the search address: it searches for 2 s (the
// SDK's search, and beside it an ONVIF probe of 1 s whose cameras' identities are read with the
// account: an ONVIF camera is played when it could be read, with the firmware version its
// GetDeviceInformation gave, and is never re-addressed), keeps the cameras (not recorders or decoders), gives every camera in address conflict or outside
// the PC's subnets a new address in the first adapter's subnet, logs in to the others, waits
// up to 5 s for their logins and versions, and hands the logged-in ones over as the new play
// list (logging out the previous list's sessions and every session it does not hand over).
//
// The play thread shows one device of the play list at a time, main stream with sound, into
// the target, and its version through `showVersion`: an empty text when it switches (called on
// the play thread), then the version the camera answers to a request sent as it is shown
// (called on an SDK thread, never after stop()); for an ONVIF camera the version its search
// read (on the play thread), and its stream address is asked of its media service on the play
// thread before the player's RTSP input plays it. Every 600 ms it checks the stream and moves
// on by the rules of ImageTestPlayback.h.
//
// Stopping requests both threads to end, wakes their waits and joins them, stops the stream,
// and logs out every session the test still holds, so the test leaves no thread and no
// session behind.
//
// Threads: start() and stop() on the owner's thread; the accessors from any thread.

#include "platform/PollingThread.h"
#include "discovery/OnvifSearch.h"
#include "discovery/SeenAddresses.h"
#include "settings/ConfigSettings.h"
#include "sdk/player/VideoTarget.h"
#include "video/ImageTestPlayback.h"
#include "video/StreamOwner.h"

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <stop_token>
#include <string>
#include <vector>

namespace vx::video {

class ImageTestDevices;

inline constexpr uint32_t SearchCycleMs = 6000;
inline constexpr uint32_t SearchWaitMs = 2000;
inline constexpr uint32_t LoginWaitMs = 5000;

struct ImageTestSetup {
    std::string searchAddress;
    std::string firstAdapterAddress;
    std::vector<std::string> adapterAddresses; // every address of every adapter
    vx::settings::AddressAssignSettings assign{};
    std::vector<DevicePtr> playList; // the logged-in devices of the device table
};

// One device's time on screen (the newest last).
struct ShownStream {
    std::string serial;
    uint32_t started = 0;
    uint32_t ended = 0; // 0 while it is shown
    uint64_t blocks = 0;
    bool portOpened = false;
    uint32_t waitedForBlockFrom = 0; // the first check that found its port open and no block (0: none)
};

class ImageTestRunner final {
public:
    ImageTestRunner(ImageTestDevices& devices, ImageTestSetup setup, std::weak_ptr<vx::player::VideoTarget> target,
                    std::function<void(const std::string&)> showVersion);
    ~ImageTestRunner();
    ImageTestRunner(const ImageTestRunner&) = delete;
    ImageTestRunner& operator=(const ImageTestRunner&) = delete;

    // The search thread, then the play thread.
    void start();
    void stop();

    std::vector<DevicePtr> playList() const;
    DevicePtr currentDevice() const;
    std::vector<ShownStream> shownStreams() const;
    int cyclesDone() const { return m_cycles.load(); }
    const StreamOwner& owner() const { return m_owner; }
    // The address assignment settings as the test left them (valid after stop()).
    const vx::settings::AddressAssignSettings& assignSettings() const { return m_setup.assign; }

private:
    uint32_t searchPass(std::stop_token stop);
    void searchCycle(std::stop_token stop);
    void readResults();
    void addressOrLogIn(std::stop_token stop);
    bool waitForLogins(std::stop_token stop);
    void handOver();
    bool playListHolds(const std::string& serial) const;

    // ONVIF cameras the cycle's probe read, as records (search thread).
    void takeOnvifCameras();

    uint32_t playPass(std::stop_token stop);
    void switchStream(std::stop_token stop);
    int chooseNextLocked();
    void stopCurrent();

    ImageTestDevices& m_devices;
    ImageTestSetup m_setup; // the search thread's while it runs
    // The addresses the current cycle must not hand out (search thread).
    vx::discovery::SeenAddresses m_taken;
    // The cycle's ONVIF probe and the cameras it read (search thread).
    vx::discovery::OnvifSearch m_onvif;
    std::vector<DevicePtr> m_onvifCameras;
    std::function<void(const std::string&)> m_showVersion;

    mutable std::mutex m_playLock;
    std::vector<DevicePtr> m_playList; // m_playLock
    bool m_newList = true;             // m_playLock
    int m_index = -1;                  // m_playLock

    // The play thread's own.
    StreamOwner m_owner;
    StreamCheck m_check;
    unsigned m_passes = 0;
    std::set<std::string> m_seenSerials;
    std::string m_lastShown;

    mutable std::mutex m_currentLock;
    DevicePtr m_current;               // m_currentLock; written by the play thread only
    std::vector<ShownStream> m_shown;  // m_currentLock

    uint32_t m_cycleStart = 0;
    std::atomic<int> m_cycles{0};
    vx::platform::PollingThread m_searchThread;
    vx::platform::PollingThread m_playThread;
};

} // namespace vx::video

#pragma once
// When each camera of the simulator daemon came back online after a restart, seen from the
// daemon itself: a thread of its own asks the control channel for the camera list every 20 ms
// of wall time and keeps, per serial number, the first moment the camera was seen online again
// after it had been seen offline. The upgrade benchmark measures from it how long a camera
// that is back waits for its verified version.

#include "camsim/ControlClient.h"
#include "platform/NetGuard.h"

#include <chrono>
#include <cstdlib>
#include <map>
#include <mutex>
#include <optional>
#include <sstream>
#include <stop_token>
#include <string>
#include <thread>

namespace vx::bench {

class CameraReturns final {
public:
    using Clock = std::chrono::steady_clock;

    // False when the control channel of `lab` ("HOST:PORT") cannot be reached.
    bool start(const std::string& lab)
    {
        const size_t colon = lab.rfind(':');
        uint32_t ip = 0;
        if (colon == std::string::npos || !vx::platform::ParseIpv4(lab.substr(0, colon), ip) ||
            !m_client.connect(ip, static_cast<uint16_t>(std::atoi(lab.c_str() + colon + 1))))
            return false;
        m_thread = std::jthread([this](std::stop_token stop) {
            while (!stop.stop_requested()) {
                poll();
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            }
        });
        return true;
    }
    void stop()
    {
        if (m_thread.joinable()) {
            m_thread.request_stop();
            m_thread.join();
        }
    }
    ~CameraReturns() { stop(); }

    // The moment the camera was first seen online again after being seen offline; none when it
    // was not seen going off and coming back.
    std::optional<Clock::time_point> returnOf(const std::string& serial) const
    {
        std::lock_guard guard(m_lock);
        const auto it = m_cameras.find(serial);
        if (it == m_cameras.end() || !it->second.back)
            return std::nullopt;
        return it->second.back;
    }

private:
    struct Seen {
        bool off = false;
        std::optional<Clock::time_point> back;
    };

    // One line per camera: "#i SERIAL ADDRESS online|offline".
    void poll()
    {
        const std::string answer = m_client.command("list", 2000);
        const Clock::time_point now = Clock::now();
        std::istringstream lines(answer);
        std::string index, serial, address, state;
        std::lock_guard guard(m_lock);
        while (lines >> index) {
            if (index.empty() || index[0] != '#' || !(lines >> serial >> address >> state))
                continue;
            Seen& seen = m_cameras[serial];
            if (state == "offline")
                seen.off = true;
            else if (seen.off && !seen.back)
                seen.back = now;
        }
    }

    vx::camsim::ControlClient m_client; // used by the thread only, once started
    mutable std::mutex m_lock;
    std::map<std::string, Seen> m_cameras;
    std::jthread m_thread;
};

} // namespace vx::bench

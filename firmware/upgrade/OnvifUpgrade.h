#pragma once
// The file upgrade of the ONVIF devices of a run ("文件一键升级", the runner's `upgrade FILE`),
// beside the SDK devices' pipeline of the same run and with the same row texts, steps and
// outcomes (OnvifDeviceUpgrade.h has one device's steps).
//
// The file is sent as chosen: the package checks belong to this tool's own package format,
// and a file of that format (its header, as the package reader recognises it) is refused for
// every ONVIF device, since it is no image an ONVIF device installs. A file that cannot be
// opened fails every device. Otherwise each device gets the file from disk (one read stream
// per upload, nothing held in memory per device).
//
// Threads: start() runs on the UI thread and starts the run's thread; that one checks the file
// and upgrades the devices on at most Concurrency workers of its own, joined before it ends.
// stop() requests the stop (every call and pause of a device ends within about a second) and
// joins. The `deviceEnded` callback runs on a worker after each device's result is set.

#include "access/CommandOutcome.h"
#include "access/DeviceList.h"
#include "firmware/upgrade/OnvifDeviceUpgrade.h"

#include <functional>
#include <memory>
#include <stop_token>
#include <string>
#include <thread>
#include <vector>

namespace vx::access {
class DeviceAccess;
}

namespace vx::upgrade {

class PackageChecks;

class OnvifUpgrade final {
public:
    // Devices upgraded at once. Each holds a thread that mostly waits on its device (the upload,
    // then the restart); the file is streamed, so memory does not grow with the count.
    static constexpr size_t Concurrency = 32;

    OnvifUpgrade(vx::access::DeviceAccess& access, PackageChecks& checks, std::function<void()> deviceEnded);
    ~OnvifUpgrade();
    OnvifUpgrade(const OnvifUpgrade&) = delete;
    OnvifUpgrade& operator=(const OnvifUpgrade&) = delete;

    // UI thread: the devices enter the run (results pending) and the run starts. A run still
    // winding down is joined first.
    void start(std::vector<DevicePtr> devices, std::string file, std::shared_ptr<vx::access::OutcomeLedger> outcomes);
    void stop();
    // Every device of the last run has its result (true without devices).
    bool allDecided() const;
    // The devices are forgotten (the table was cleared).
    void forget() { m_devices.clear(); }

    // Tests shorten the waits.
    void setLimits(const OnvifUpgradeLimits& limits) { m_limits = limits; }

private:
    void run(std::vector<DevicePtr> devices, const std::string& file,
             const std::shared_ptr<vx::access::OutcomeLedger>& outcomes, std::stop_token stop);
    void upgradeOne(const DevicePtr& device, const OnvifUpgradeImage& image,
                    const std::shared_ptr<vx::access::OutcomeLedger>& outcomes, std::stop_token stop);
    // The device's result, row text and outcome.
    void end(const DevicePtr& device, const OnvifUpgradeResult& result, vx::access::OutcomeLedger& outcomes);

    vx::access::DeviceAccess& m_access;
    PackageChecks& m_checks;
    std::function<void()> m_deviceEnded;
    OnvifUpgradeLimits m_limits; // set before a run starts
    vx::access::DeviceList m_devices;
    std::jthread m_thread;
};

} // namespace vx::upgrade

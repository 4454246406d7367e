#pragma once
// Where the time of one upgrade run goes: every device's arrival at each mark of the pipeline
// (from the engine's step events), and the run's end. print() shows, per mark, the first and
// the last device's arrival and the median time a device spent since its previous mark, so a
// stage that holds the whole run back stands out.

#include "access/HeadlessWindowPort.h"

#include <chrono>
#include <map>
#include <string>
#include <vector>

namespace vx::bench {

class UpgradeTimeline final {
public:
    using Clock = std::chrono::steady_clock;

    // The pipeline's marks in order.
    enum Mark { LoginStarted, SubmitQueued, UploadStarted, UploadDone, Restarting, Verified, MarkCount };

    explicit UpgradeTimeline(Clock::time_point start) : m_start(start) {}

    // From the port's step handler.
    void onStep(const vx::access::HeadlessWindowPort::StepSeen& step);
    void ended(Clock::time_point end) { m_end = end; }

    // Nominal ms from the start to the last device's arrival at the mark (0 when none came).
    double lastMs(Mark mark, double scale) const;
    double firstMs(Mark mark, double scale) const;
    // The device's nominal ms from one mark to a later one; negative when it lacks either.
    double spanMs(const DeviceRecord* device, Mark from, Mark to, double scale) const;
    void print(double scale) const;

private:
    double ms(Clock::time_point t, double scale) const
    {
        return std::chrono::duration<double, std::milli>(t - m_start).count() / scale;
    }

    Clock::time_point m_start;
    Clock::time_point m_end{};
    // Per device, the first arrival at each mark.
    std::map<const DeviceRecord*, std::map<Mark, Clock::time_point>> m_arrivals;
};

} // namespace vx::bench

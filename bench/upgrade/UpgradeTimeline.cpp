/*
 * Records when each device's upgrade step events first reached one of six marks, and summarizes a
 * run from them. Marks maps a step name and state to a mark; onStep fills the per-device arrivals,
 * the query methods read them, and print walks Marks in order, so that order sets the table's rows
 * and each row's stage label.
 */
#include "bench/upgrade/UpgradeTimeline.h"

#include "firmware/upgrade/UpgradeSteps.h"

#include <algorithm>
#include <cstdio>

namespace vx::bench {
namespace {

namespace steps = vx::upgrade::steps;
using vx::access::StepState;

struct MarkOfStep {
    std::string_view step;
    StepState state;
    UpgradeTimeline::Mark mark;
    const char* name;  // of the mark
    const char* stage; // what happens between the previous mark and this one
};

// Every row but the last fires on its step's start; verified fires when the version comparison is
// done.
constexpr MarkOfStep Marks[] = {
    {steps::Login, StepState::Started, UpgradeTimeline::LoginStarted, "login started", "addresses moved, start"},
    {steps::Submit, StepState::Started, UpgradeTimeline::SubmitQueued, "submission queued", "login, version read"},
    {steps::Upload, StepState::Started, UpgradeTimeline::UploadStarted, "upload started", "submission"},
    {steps::Verify, StepState::Started, UpgradeTimeline::UploadDone, "upload done", "transfer"},
    {steps::RestartLogin, StepState::Started, UpgradeTimeline::Restarting, "restarting", "camera's check, logout"},
    {steps::VersionCompare, StepState::Done, UpgradeTimeline::Verified, "verified", "restart, login, reads"},
};

} // namespace

void UpgradeTimeline::onStep(const vx::access::HeadlessWindowPort::StepSeen& step)
{
    if (step.kind != vx::access::CommandKind::Upgrade || !step.device)
        return;
    for (const MarkOfStep& m : Marks)
        if (step.step == m.step && step.state == m.state)
            m_arrivals[step.device.get()].emplace(m.mark, Clock::now());
}

double UpgradeTimeline::lastMs(Mark mark, double scale) const
{
    double last = 0;
    for (const auto& [device, arrivals] : m_arrivals)
        if (const auto it = arrivals.find(mark); it != arrivals.end())
            last = std::max(last, ms(it->second, scale));
    return last;
}

double UpgradeTimeline::firstMs(Mark mark, double scale) const
{
    double first = -1;
    for (const auto& [device, arrivals] : m_arrivals)
        if (const auto it = arrivals.find(mark); it != arrivals.end())
            first = first < 0 ? ms(it->second, scale) : std::min(first, ms(it->second, scale));
    // -1 means nothing seen yet; clamping at the end reports 0 when no device reached the mark, as
    // lastMs does. Arrivals at 300 and 500 nominal ms give 300.
    return std::max(first, 0.0);
}

double UpgradeTimeline::spanMs(const DeviceRecord* device, Mark from, Mark to, double scale) const
{
    const auto found = m_arrivals.find(device);
    if (found == m_arrivals.end())
        return -1;
    const auto a = found->second.find(from);
    const auto b = found->second.find(to);
    if (a == found->second.end() || b == found->second.end())
        return -1;
    // Dividing by scale gives nominal time: a real 250 ms at scale 0.25 is 1000 nominal ms.
    return std::chrono::duration<double, std::milli>(b->second - a->second).count() / scale;
}

void UpgradeTimeline::print(double scale) const
{
    std::printf("  where the time goes (nominal ms from the click; per device: median since its previous mark):\n");
    std::printf("    %-18s %-26s %9s %9s %9s\n", "mark", "stage before it", "first", "last", "median");
    for (size_t i = 0; i < std::size(Marks); ++i) {
        std::vector<double> spans;
        // The first mark has no previous one, so its median column is 0.
        if (i > 0)
            for (const auto& [device, arrivals] : m_arrivals) {
                // From the device's latest mark before this one.
                for (size_t back = i; back-- > 0;) {
                    // Example: a device missing SubmitQueued has its UploadStarted span taken from
                    // LoginStarted; a negative span is passed over like a missing mark.
                    const double span = spanMs(device, Marks[back].mark, Marks[i].mark, scale);
                    if (span >= 0) {
                        spans.push_back(span);
                        break;
                    }
                }
            }
        std::sort(spans.begin(), spans.end());
        // The upper middle element for even counts: four spans give index 2.
        const double median = spans.empty() ? 0 : spans[spans.size() / 2];
        std::printf("    %-18s %-26s %9.0f %9.0f %9.0f\n", Marks[i].name, Marks[i].stage, firstMs(Marks[i].mark, scale),
                    lastMs(Marks[i].mark, scale), median);
    }
    // The end row fills only the last column, from the time passed to ended().
    std::printf("    %-18s %-26s %9s %9.0f\n", "command end", "addresses back", "", ms(m_end, scale));
}

} // namespace vx::bench

#pragma once
// The waits prescribed for one camera of the station chain set-ip,apply (the title overlay):
// the search that finds it, its address change with the verification, and the one section.
// Both station benchmarks divide their figures by it.

#include "batch/AddressAssignment.h"
#include "config/ConfigTransport.h"
#include "core/IniSettings.h"

namespace vx::bench {

inline double StationPrescribedMs()
{
    using vx::batch::AddressAssignment;
    return vx::core::DefaultSearchTime * 1000.0 + AddressAssignment::ModifyGapMs + AddressAssignment::SearchDelayMs +
           AddressAssignment::PassMs + AddressAssignment::FinishDelayMs + 2.0 * vx::config::LabelPauseMs +
           vx::config::ReplyPollMs;
}

} // namespace vx::bench

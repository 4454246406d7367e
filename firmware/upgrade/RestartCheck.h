#pragma once
// Whether an upgrade took: the camera that answers after the restart must be the one that was
// upgraded, and it must run the firmware it was sent.
//
//   identity  the device information read on the new session (read code 201) names the
//             record's serial number and MAC address (the MAC compared without regard to case).
//             After an address conflict another device may answer at the camera's address; its
//             version says nothing about the camera's upgrade.
//   version   the version read after the restart equals the version the package names; for a
//             package that names none, it differs from the version read before (the only test
//             there was before the identity read).
//
// Pure functions: the engine reads, these decide.

#include "access/ReadBack.h"

#include <string>
#include <string_view>

namespace vx::upgrade {

// The version read after the restart shows the upgrade (see above). False for an empty
// version after, or an empty version before when the package names none.
bool VersionShowsUpgrade(std::string_view versionAfter, std::string_view versionBefore,
                         std::string_view packageVersion);

struct RestartExpectation {
    std::string serial;         // the record's serial number
    std::string mac;            // the record's MAC address
    std::string versionBefore;  // read before the upgrade
    std::string packageVersion; // named by the package sent to the camera; empty when none
};

struct RestartVerdict {
    bool verified = false;
    std::string_view step;      // the failed step: steps::Identity or steps::VersionCompare
    std::string_view attribute; // the attribute that differs; empty: the identity read went unanswered
};

// The identity first: a version read from another device proves nothing.
RestartVerdict JudgeRestartedCamera(const vx::access::ReadAnswer& deviceInfo, const RestartExpectation& expected,
                                    std::string_view versionAfter);

} // namespace vx::upgrade

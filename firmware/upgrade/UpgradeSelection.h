#pragma once
// Which package a camera gets, decided from the package facts and the camera's platform
// identify and current version (no I/O: the facts come from PackageChecks).
//
//   code 0    send `path` to the camera; `version` is the version that package names (empty
//             when it names none), which the camera must report after its restart
//   code -1   end the device; `textId` (when not 0) is the row text, and the error-shown flag
//             is set so the submission's end does not overwrite it
//   code -2   the file cannot be opened, -3 its start cannot be read (tried again later)

#include "firmware/upgrade/PackageChecks.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace vx::upgrade {

struct CameraFirmware {
    std::string identify;       // "FileSystemIdentify"
    std::string currentVersion; // "FileSystemVersion" read before the upgrade
};

struct UpgradeChoice {
    int code = 0;
    uint32_t textId = 0;
    std::string path;
    std::string version;
};

// "文件一键升级": the one chosen file.
UpgradeChoice ChooseFile(const std::string& path, const PackageLookup& package, const CameraFirmware& camera);

// "目录升级": the first file of the list that fits the camera. A camera no file fits ends with
// the text of the last verdict (a damaged or unknown file, or a file for another camera); with
// no verdict at all nothing is selected and the device ends with code -1 and no text of its
// own (the submission's failure text follows).
UpgradeChoice ChooseFromDirectory(const std::vector<std::pair<std::string, PackageLookup>>& files,
                                  const CameraFirmware& camera);

} // namespace vx::upgrade

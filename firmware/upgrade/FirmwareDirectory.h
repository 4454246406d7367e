#pragma once
// The directory upgrade's file list: every package file below a folder, with the platform and
// version tokens of the text at offset 296 (the platform text of a "FIRMWARE88" header; for a
// newer package whatever text it holds there), and the reduction to the newest file per
// platform.

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace vx::upgrade {

struct FirmwareFile {
    std::string path;     // full path
    std::string name;     // file name
    std::string platform; // second "_" piece of the text at offset 296
    std::string version;  // third piece without its first character ("V1.2.3.4" -> "1.2.3.4")
};

struct PlatformTokens {
    std::string platform;
    std::string version;
};
// "IPC_CHIPNAME_V1.2.3.4_X" -> CHIPNAME and 1.2.3.4; missing pieces give empty tokens.
PlatformTokens TokensOfPlatformText(std::string_view text);

// Walks `root` depth first, each folder's entries in name order (so that the result, and the
// package a camera gets, does not depend on the file system's listing order). Symbolic links
// to folders are not entered (a link loop cannot trap the walk); unreadable folders and files
// are passed over. A file is listed when its name ends in ".bin" (exact case), it holds at
// least 1556 bytes and it starts with "FIRMWARE" or "ZKWFMW22".
std::vector<FirmwareFile> ScanFirmwareDirectory(const std::filesystem::path& root);

// Drops every file for which another file of the same platform has a higher version; the
// order of the rest is kept.
void KeepNewestPerPlatform(std::vector<FirmwareFile>& files);

} // namespace vx::upgrade

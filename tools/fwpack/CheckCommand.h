#pragma once
// `fwpack check FILE`: opens the file with the package library (its log goes to standard
// output); for a file that starts with "FIRMWARE" also checks the older header and prints
// `legacy: N` and `platform: TEXT`; last prints `result: N`, the open's error code. Exit
// status 0 only for a valid package or a valid "FIRMWARE88" header.

namespace vx::fwpack {

int RunCheck(const char* path);

} // namespace vx::fwpack

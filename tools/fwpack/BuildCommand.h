#pragma once
// `fwpack build DESCRIPTION OUTPUT`: makes a package (or a "FIRMWARE88" package) from a
// description (PackageDescription.h). Returns the exit status.

namespace vx::fwpack {

int RunBuild(const char* descriptionPath, const char* outputPath);

} // namespace vx::fwpack

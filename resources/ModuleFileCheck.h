#pragma once
// Checks a shared module file before the library loader maps it. The loader trusts the
// file: a truncated module makes it touch pages past the end of the file (SIGBUS, the tool
// dies before any window), and opening a FIFO blocks it forever. So only a regular file of
// plausible size is loaded, whose ELF header fits this process (class, byte order, machine,
// a shared object) and whose program headers, segments and section headers all lie inside
// the file.

#include <cstdint>
#include <span>
#include <string>

namespace vx::res {

inline constexpr uint64_t kMaxModuleBytes = 64u << 20;

// Checks the header and tables of an ELF image held in `image` (the whole file).
bool CheckModuleImage(std::span<const uint8_t> image, std::string& reason);

// Opens `path` without blocking and checks it; on success returns an open descriptor of the
// checked file (load it through "/proc/self/fd/N" so that exactly this file is mapped) and
// the caller closes it. Returns -1 with the reason otherwise.
int OpenCheckedModule(const std::string& path, std::string& reason);

} // namespace vx::res

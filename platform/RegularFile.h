#pragma once
// Opens a file named by the user or found in a folder for reading, only when it is a regular
// file. The open does not block (O_NONBLOCK), so a FIFO planted under the name returns at once
// instead of waiting for a writer that never comes; the type is then checked on the opened
// descriptor (fstat), so what is read is exactly what was checked. Symbolic links are followed:
// the caller decides whether a link may name its input.

#include <string>

namespace vx::platform {

// The descriptor (close-on-exec, to be closed by the caller), or -1 with errno set: EINVAL
// when the name is a FIFO, a device, a socket or a folder.
int OpenRegularFileForReading(const std::string& path);

} // namespace vx::platform

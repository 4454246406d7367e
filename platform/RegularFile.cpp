#include "platform/RegularFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace vx::platform {

int OpenRegularFileForReading(const std::string& path)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return -1;
    struct stat info {};
    const bool checked = ::fstat(fd, &info) == 0;
    if (!checked || !S_ISREG(info.st_mode)) {
        const int error = checked ? EINVAL : errno;
        ::close(fd);
        errno = error;
        return -1;
    }
    // Reads of a regular file never block anyway; the flag is cleared so that nothing that
    // later reads the descriptor mistakes a slow disk for EAGAIN.
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0)
        ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    return fd;
}

} // namespace vx::platform

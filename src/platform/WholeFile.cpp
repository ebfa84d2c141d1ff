#include "platform/WholeFile.h"

#include "platform/TerminationSignals.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

bool ReadWholeFile(const std::string& path, std::string& bytes, std::string& error)
{
    // Non-blocking, so that a FIFO in the file's place cannot stall the start.
    const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
    {
        struct stat info;
        if (errno != ENOENT && stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode))
            error = std::strerror(errno);
        return false;
    }
    struct stat info;
    bool ok = fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
    bytes.clear();
    // Room for the whole file at once: growing by doubling would cost up to three times its size.
    if (ok)
        bytes.reserve(static_cast<size_t>(info.st_size));
    char buffer[65536];
    while (ok && !TerminationRequested())
    {
        const ssize_t count = read(fd, buffer, sizeof buffer);
        if (count > 0)
            bytes.append(buffer, static_cast<size_t>(count));
        else if (count == 0)
            break;
        else if (errno != EINTR)
        {
            error = std::strerror(errno);
            ok = false;
        }
    }
    close(fd);
    return ok;
}

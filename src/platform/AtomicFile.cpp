#include "platform/AtomicFile.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
std::string ErrorText(const std::string& action)
{
    return action + ": " + std::strerror(errno);
}

bool WriteAll(int fd, const std::string& bytes)
{
    size_t done = 0;
    while (done < bytes.size())
    {
        const ssize_t count = write(fd, bytes.data() + done, bytes.size() - done);
        if (count < 0 && errno == EINTR)
            continue;
        if (count == 0)
            errno = EIO;
        if (count <= 0)
            return false;
        done += static_cast<size_t>(count);
    }
    return true;
}

void SyncDirectory(const std::string& dir)
{
    const int fd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    fsync(fd);
    close(fd);
}
} // namespace

std::string DirectoryOf(const std::string& path)
{
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

bool ReplaceFileAtomically(const std::string& path, const std::string& bytes, mode_t mode,
                           std::string& error)
{
    const std::string dir = DirectoryOf(path);
    const size_t slash = path.rfind('/');
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    std::string temp = dir + "/." + name + ".XXXXXX";
    // mkostemp creates the file with mode 0600, so nobody else can read it while it is written.
    const int fd = mkostemp(&temp[0], O_CLOEXEC);
    if (fd < 0)
    {
        error = ErrorText("cannot create a file in " + dir);
        return false;
    }
    // Errors name the file being replaced: the temporary name means nothing to the user.
    bool ok = WriteAll(fd, bytes) && fchmod(fd, mode) == 0 && fsync(fd) == 0;
    if (!ok)
        error = ErrorText("cannot write " + path);
    if (close(fd) != 0 && ok)
    {
        error = ErrorText("cannot write " + path);
        ok = false;
    }
    if (ok && rename(temp.c_str(), path.c_str()) != 0)
    {
        error = ErrorText("cannot replace " + path);
        ok = false;
    }
    if (!ok)
    {
        unlink(temp.c_str());
        return false;
    }
    SyncDirectory(dir);
    return true;
}

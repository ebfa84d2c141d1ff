#include "platform/FileLock.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
bool SameFile(const struct stat& a, const struct stat& b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

/// Locks the open `file` (`what`, for messages) without waiting; closes it unless it is held.
FileLock::Result LockOpen(int file, const std::string& what, std::string& error)
{
    if (flock(file, LOCK_EX | LOCK_NB) == 0)
        return FileLock::Result::Held;
    const int cause = errno;
    close(file);
    if (cause == EWOULDBLOCK)
        return FileLock::Result::HeldElsewhere;
    error = "cannot lock " + what + ": " + std::strerror(cause);
    return FileLock::Result::Failed;
}
} // namespace

FileLock::~FileLock()
{
    if (fd < 0)
        return;
    // Removed while still locked: a process that opened the old file meanwhile sees that it is
    // no longer the one at `path` and tries again. A file that took the old one's place is
    // another process's lock and stays.
    if (!path.empty() && StillHeld())
        unlinkat(folder, path.c_str(), 0);
    close(fd);
}

bool FileLock::StillHeld() const
{
    if (fd >= 0 && path.empty())
        return true;
    struct stat held;
    struct stat current;
    return fd >= 0 && fstat(fd, &held) == 0 &&
           fstatat(folder, path.c_str(), &current, AT_SYMLINK_NOFOLLOW) == 0 &&
           SameFile(held, current);
}

FileLock::Result FileLock::Take(const std::string& lockPath, std::string& error)
{
    return Take(AT_FDCWD, lockPath, error);
}

FileLock::Result FileLock::Take(int lockFolder, const std::string& lockPath, std::string& error)
{
    // A few rounds cover a holder that removes the file between our open and our flock.
    for (int round = 0; round < 10; ++round)
    {
        const int file = openat(lockFolder, lockPath.c_str(),
                                O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600);
        if (file < 0)
        {
            error = "cannot open " + lockPath + ": " + std::strerror(errno);
            return Result::Failed;
        }
        struct stat opened;
        if (fstat(file, &opened) != 0 || !S_ISREG(opened.st_mode))
        {
            close(file);
            error = "cannot use " + lockPath + ": not a regular file";
            return Result::Failed;
        }
        const Result locked = LockOpen(file, lockPath, error);
        if (locked != Result::Held)
            return locked;
        struct stat current;
        if (fstatat(lockFolder, lockPath.c_str(), &current, AT_SYMLINK_NOFOLLOW) == 0 &&
            SameFile(opened, current))
        {
            fd = file;
            folder = lockFolder;
            path = lockPath;
            return Result::Held;
        }
        close(file);
    }
    error = "cannot lock " + lockPath + ": it keeps being replaced";
    return Result::Failed;
}

FileLock::Result FileLock::TakeFolder(int lockFolder, std::string& error)
{
    // A descriptor of its own: a lock belongs to one open of the folder, which the caller's
    // descriptor is not.
    const int file = openat(lockFolder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (file < 0)
    {
        error = std::string("cannot open the folder: ") + std::strerror(errno);
        return Result::Failed;
    }
    const Result locked = LockOpen(file, "the folder", error);
    if (locked != Result::Held)
        return locked;
    fd = file;
    folder = lockFolder;
    path.clear();
    return Result::Held;
}

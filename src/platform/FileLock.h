#pragma once

#include <string>

/// An exclusive lock that lives as long as this object: an flock on a lock file or on a folder,
/// which the kernel releases when the process ends however it ends, so a killed run never blocks
/// the next.
class FileLock
{
public:
    enum class Result
    {
        Held,          ///< this object holds the lock now
        HeldElsewhere, ///< another process holds it
        Failed,        ///< the lock file cannot be made or locked; `error` says why
    };

    FileLock() = default;
    /// Removes the lock file, if it is still the one this object made, and releases the lock.
    ~FileLock();
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

    /// Takes the lock at `path` without waiting, creating the file (mode 0600) when missing.
    Result Take(const std::string& path, std::string& error);
    /// The same for the file `name` in the folder open as `folder`, which must stay open as long
    /// as the lock: a link standing at `name` is not followed.
    Result Take(int folder, const std::string& name, std::string& error);
    /// Locks the folder open as `folder` itself: no file is made, so nothing appears in it.
    /// Failed where its file system cannot lock a folder (some network file systems).
    Result TakeFolder(int folder, std::string& error);
    /// Whether the file at the lock's path is still the one this object locked: a cleaner, a
    /// sync tool or a user may remove it, and then another process can take a new one. A
    /// folder's lock cannot be taken away.
    bool StillHeld() const;

private:
    int fd = -1;
    int folder = -1;
    /// The lock file's name in `folder`; empty for a lock on the folder itself.
    std::string path;
};

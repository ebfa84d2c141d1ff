#include "storage/KeptCopies.h"

#include "platform/AtomicFile.h"
#include "platform/WholeFile.h"

#include <cerrno>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
// Files being written beside the data file start with this (see ReplaceFileAtomically).
const char* const tempPrefix = ".norvale.bin.";

/// Writes what the file at `path` holds now to `copy`, for file systems without hard links.
bool CopyFile(const std::string& path, const std::string& copy, mode_t mode, std::string& error)
{
    std::string bytes;
    std::string readError;
    if (!ReadWholeFile(path, bytes, readError))
    {
        error = "cannot read " + path + " to keep a copy: " + readError;
        return false;
    }
    return ReplaceFileAtomically(copy, bytes, mode, error);
}
} // namespace

std::string BesideName(const std::string& path, const char* kind)
{
    char stamp[32];
    const std::time_t now = std::time(nullptr);
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", std::localtime(&now));
    return path + "." + kind + "-" + stamp;
}

bool KeepBackup(const std::string& path, std::string& error)
{
    struct stat info;
    if (stat(path.c_str(), &info) != 0)
        return true;
    const std::string backup = path + ".bak";
    // A hard link keeps the file without reading it (so a file this user may not read is kept
    // too) and without a moment in which either name is missing; file systems without hard
    // links get a copy.
    const std::string linkName = DirectoryOf(path) + "/" + tempPrefix + "bak";
    unlink(linkName.c_str());
    if (link(path.c_str(), linkName.c_str()) == 0)
    {
        // The backup shares the file's mode: a chmod here would change the file itself, which
        // may be the user's own file reached through a link.
        const bool renamed = rename(linkName.c_str(), backup.c_str()) == 0;
        if (!renamed)
            error = "cannot keep " + backup + ": " + std::strerror(errno);
        // rename does nothing when both names are links to the same file already.
        unlink(linkName.c_str());
        return renamed;
    }
    return CopyFile(path, backup, 0600, error);
}

std::string KeepCopy(const std::string& path, const char* kind, mode_t mode, std::string& error)
{
    const std::string copy = BesideName(path, kind);
    // A hard link costs no room.
    if (link(path.c_str(), copy.c_str()) == 0 || CopyFile(path, copy, mode, error))
        return copy;
    return std::string();
}

void RemoveLeftTempFiles(const std::string& dir)
{
    DIR* listing = opendir(dir.c_str());
    if (listing == nullptr)
        return;
    const size_t prefixLength = std::strlen(tempPrefix);
    while (const dirent* entry = readdir(listing))
    {
        if (std::strncmp(entry->d_name, tempPrefix, prefixLength) == 0)
            unlink((dir + "/" + entry->d_name).c_str());
    }
    closedir(listing);
}

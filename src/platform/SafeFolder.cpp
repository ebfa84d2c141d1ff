#include "platform/SafeFolder.h"

#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
bool OwnedByUserOrRoot(const struct stat& info)
{
    return info.st_uid == geteuid() || info.st_uid == 0;
}

bool OpenToOthers(const struct stat& info)
{
    return (info.st_mode & (S_IWGRP | S_IWOTH)) != 0;
}
} // namespace

std::string WhyOthersMayChange(const std::string& folder)
{
    // The real path: a link along the way leads to folders that are checked in its place.
    char* resolved = realpath(folder.c_str(), nullptr);
    if (resolved == nullptr)
        return "its folder cannot be examined";
    const std::string real = resolved;
    std::free(resolved);

    struct stat info;
    if (stat(real.c_str(), &info) != 0)
        return "its folder cannot be examined";
    if (!OwnedByUserOrRoot(info) || OpenToOthers(info))
        return "other users may change its folder";
    // From the folder up to the root, each folder with the one below it.
    std::string below = real;
    struct stat belowInfo = info;
    while (below != "/")
    {
        const std::string::size_type slash = below.rfind('/');
        const std::string above = slash == 0 ? "/" : below.substr(0, slash);
        struct stat aboveInfo;
        if (stat(above.c_str(), &aboveInfo) != 0)
            return "the folder " + above + " above it cannot be examined";
        const bool renamingBarred = (aboveInfo.st_mode & S_ISVTX) != 0 &&
                                    belowInfo.st_uid == geteuid();
        if (!OwnedByUserOrRoot(aboveInfo) || (OpenToOthers(aboveInfo) && !renamingBarred))
            return "other users may change the folder " + above + " above it";
        below = above;
        belowInfo = aboveInfo;
    }
    return std::string();
}

/*
 * Works out where the user's files belong, which file the program runs from, and creates
 * directories. The XDG functions share one rule for choosing between the environment and a
 * fallback under the home directory. `ProgramFile` searches the process's memory mappings first
 * and asks `/proc/self/exe` only when they give no path.
 */
#include "platform/XdgPaths.h"

#include <wx/filename.h>
#include <wx/utils.h>

#include <cerrno>
#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
wxString XdgDir(const char* variable, const wxString& fallback)
{
    wxString value;
    // The XDG rules say a relative value is invalid and must be ignored.
    if (wxGetEnv(variable, &value) && value.StartsWith("/"))
        return value;
    return wxGetHomeDir() + "/" + fallback;
}
} // namespace

wxString XdgDataHome()
{
    return XdgDir("XDG_DATA_HOME", ".local/share");
}

wxString XdgConfigHome()
{
    return XdgDir("XDG_CONFIG_HOME", ".config");
}

wxString XdgStateHome()
{
    return XdgDir("XDG_STATE_HOME", ".local/state");
}

wxString UserDataDir()
{
    return XdgDataHome() + "/BrightfoldNorvale";
}

std::string ProgramFile()
{
    // The mapping that holds this very function belongs to the program's own file.
    const auto here = reinterpret_cast<std::uintptr_t>(&ProgramFile);
    std::ifstream maps("/proc/self/maps");
    std::string line;
    while (std::getline(maps, line))
    {
        std::uintptr_t start = 0;
        std::uintptr_t end = 0;
        // The end address is exclusive: a mapping 1000-2000 holds 1fff but not 2000.
        if (std::sscanf(line.c_str(), "%" SCNxPTR "-%" SCNxPTR, &start, &end) != 2 ||
            here < start || here >= end)
            continue;
        // The fields before the path (addresses, permissions, offset, device, inode) hold no
        // slash, so the first one starts the path, and spaces in it survive.
        const std::string::size_type path = line.find('/');
        if (path != std::string::npos)
            return line.substr(path);
        break;
    }
    char buffer[4096];
    const ssize_t length = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    if (length <= 0)
        return std::string();
    // `readlink` adds no terminating NUL, so the length has to be passed along.
    return std::string(buffer, static_cast<size_t>(length));
}

wxString ExecutablePath()
{
    const std::string file = ProgramFile();
    return wxString::FromUTF8(file.data(), file.size());
}

bool MakeDirs(const wxString& dir, int mode)
{
    const wxCharBuffer path = dir.utf8_str();
    struct stat info;
    // Whatever already stands at the path decides: a directory is success, a plain file is
    // failure.
    if (stat(path.data(), &info) == 0)
        return S_ISDIR(info.st_mode);
    const wxString parent = wxFileName(dir).GetPath();
    // For `/a/b/c` this recurses to `/a/b`, then `/a`, until a directory exists. The parent's
    // result can be ignored, as `mkdir` below fails if the parent is still missing.
    if (!parent.empty() && parent != dir)
        MakeDirs(parent, mode);
    // EEXIST counts as success because another process may create the directory between the `stat`
    // above and this call.
    return mkdir(path.data(), static_cast<mode_t>(mode)) == 0 || errno == EEXIST;
}

/*
 * Builds per-user folder paths from the XDG variables, with defaults below the home folder, and
 * creates folders with their parents. The folder getters just build text, so a folder they name
 * may still have to be made with MakeDirs.
 */
#include "platform/XdgPaths.h"

#include <wx/filename.h>
#include <wx/utils.h>

#include <cerrno>
#include <sys/stat.h>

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

wxString ExecutablePath()
{
    const std::string file = ProgramFile();
    return wxString::FromUTF8(file.data(), file.size());
}

bool MakeDirs(const wxString& dir, int mode)
{
    const wxCharBuffer path = dir.utf8_str();
    struct stat info;
    if (stat(path.data(), &info) == 0)
        return S_ISDIR(info.st_mode);
    const wxString parent = wxFileName(dir).GetPath();
    // The parent's result is not needed: if it could not be made, the mkdir below fails too.
    // EEXIST there covers a folder another process made since the stat.
    if (!parent.empty() && parent != dir)
        MakeDirs(parent, mode);
    return mkdir(path.data(), static_cast<mode_t>(mode)) == 0 || errno == EEXIST;
}

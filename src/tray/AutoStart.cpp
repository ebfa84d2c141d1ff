#include "tray/AutoStart.h"

#include "app/ProgramInfo.h"
#include "platform/AtomicFile.h"
#include "platform/XdgPaths.h"

#include <wx/log.h>

#include <glib.h>

#include <cerrno>
#include <cstdio>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
/// Tells the user, and the session's log for a start from a terminal.
void Warn(const wxString& message)
{
    std::fprintf(stderr, "norvale: %s\n", message.utf8_str().data());
    wxLogWarning("%s", message);
}

void WarnSystemError(const wxString& what, const wxString& path, int error)
{
    Warn(wxString::Format("Auto Start: could not %s %s (%s).", what, path,
                          wxSysErrorMsgStr(error)));
}

/// The path of the program's file on disk now. A package upgrade replaces the file while the
/// program runs, and the kernel then reports the old path with " (deleted)" after it; the new
/// file at that path is what the next log-on should start. Empty when no program stands there.
wxString ProgramOnDisk()
{
    const wxString running = ExecutablePath();
    const wxString suffix = " (deleted)";
    if (!running.EndsWith(suffix))
        return running;
    struct stat runningFile;
    struct stat named;
    // A name that itself ends so, still on disk.
    if (stat("/proc/self/exe", &runningFile) == 0 && stat(running.utf8_str(), &named) == 0 &&
        runningFile.st_dev == named.st_dev && runningFile.st_ino == named.st_ino)
        return running;
    const wxString path = running.Left(running.length() - suffix.length());
    const wxCharBuffer native = path.utf8_str();
    struct stat info;
    if (stat(native.data(), &info) == 0 && S_ISREG(info.st_mode) &&
        access(native.data(), X_OK) == 0)
        return path;
    return wxString();
}

void WriteEntry()
{
    if (ExecutablePath().empty() && !ProgramFile().empty())
    {
        Warn(wxString::Format("Auto Start: the program's path \"%s\" holds bytes that are not "
                              "UTF-8, so a desktop entry cannot name it. Move Norvale to a folder "
                              "whose name is UTF-8 and switch Auto Start on from there.",
                              wxString::From8BitData(ProgramFile().c_str())));
        return;
    }
    const wxString executable = ProgramOnDisk();
    if (executable.empty())
    {
        Warn(wxString::Format("Auto Start: the program's file is no longer where it was started "
                              "from (%s), so there is nothing to start at log-on. Start Norvale "
                              "again and then switch Auto Start on.",
                              ExecutablePath()));
        return;
    }
    const wxString problem = ExecPathProblem(executable);
    if (!problem.empty())
    {
        Warn(wxString::Format("Auto Start: the program's path \"%s\" holds %s, so a desktop "
                              "session cannot start it at log-on. Move Norvale to a folder "
                              "without it and switch Auto Start on from there.",
                              executable, problem));
        return;
    }
    const wxString exec = QuoteExecArgument(executable);

    const wxString path = AutoStartEntryPath();
    const wxString dir = path.BeforeLast('/');
    errno = 0;
    if (!MakeDirs(dir, 0700))
    {
        // MakeDirs leaves errno alone when the path exists but is no folder.
        const int error = errno != 0 ? errno : ENOTDIR;
        WarnSystemError("create the folder", dir, error);
        return;
    }

    g_autoptr(GKeyFile) entry = g_key_file_new();
    const char* const group = G_KEY_FILE_DESKTOP_GROUP;
    g_key_file_set_string(entry, group, G_KEY_FILE_DESKTOP_KEY_TYPE,
                          G_KEY_FILE_DESKTOP_TYPE_APPLICATION);
    g_key_file_set_string(entry, group, G_KEY_FILE_DESKTOP_KEY_NAME, "Norvale");
    g_key_file_set_string(entry, group, G_KEY_FILE_DESKTOP_KEY_COMMENT,
                          "Sticky notes on the desktop");
    g_key_file_set_string(entry, group, G_KEY_FILE_DESKTOP_KEY_EXEC, exec.utf8_str());
    g_key_file_set_string(entry, group, G_KEY_FILE_DESKTOP_KEY_ICON, applicationId);
    g_key_file_set_boolean(entry, group, G_KEY_FILE_DESKTOP_KEY_TERMINAL, FALSE);
    gsize length = 0;
    g_autofree char* text = g_key_file_to_data(entry, &length, nullptr);
    // Written whole or not at all: the session never sees a half-written entry.
    std::string error;
    if (!ReplaceFileAtomically(path.utf8_string(), std::string(text, length), 0644, error))
        Warn(wxString::Format("Auto Start: could not write %s (%s).", path,
                              wxString::FromUTF8(error)));
}

void RemoveEntry()
{
    const wxString path = AutoStartEntryPath();
    if (unlink(path.utf8_str()) == 0)
        return;
    const int error = errno;
    if (error != ENOENT)
        WarnSystemError("remove", path, error);
}
} // namespace

wxString AutoStartEntryPath()
{
    return XdgConfigHome() + "/autostart/norvale.desktop";
}

bool IsAutoStartEnabled()
{
    const wxCharBuffer path = AutoStartEntryPath().utf8_str();
    struct stat info;
    if (stat(path.data(), &info) != 0 || !S_ISREG(info.st_mode))
        return false;
    // Hidden=true in the main group is the desktop's own way of switching an entry off without
    // deleting it. An entry that cannot be read is still there: it counts as on, so the menu
    // offers to remove it.
    g_autoptr(GKeyFile) entry = g_key_file_new();
    return !g_key_file_load_from_file(entry, path.data(), G_KEY_FILE_NONE, nullptr) ||
           !g_key_file_get_boolean(entry, G_KEY_FILE_DESKTOP_GROUP, G_KEY_FILE_DESKTOP_KEY_HIDDEN,
                                   nullptr);
}

void SetAutoStartEntry(bool enable)
{
    if (enable)
        WriteEntry();
    else
        RemoveEntry();
}

wxString ExecPathProblem(const wxString& path)
{
    for (const wxUniChar c : path)
    {
        const wxUniChar::value_type code = c.GetValue();
        if (code < 0x20 || (code >= 0x7F && code < 0xA0))
            return "a control character such as a line break or a tab";
        // The Exec rules write it as %%, yet GLib's launcher looks for the program before it
        // turns %% back into %, and finds none.
        if (c == '%')
            return "a percent sign";
    }
    return wxString();
}

wxString QuoteExecArgument(const wxString& argument)
{
    // Inside the double quotes of an Exec argument, " ` $ and \ take a backslash.
    wxString quoted = "\"";
    for (const wxUniChar c : argument)
    {
        if (c == '"' || c == '`' || c == '$' || c == '\\')
            quoted << '\\' << c;
        else
            quoted << c;
    }
    quoted << '"';
    return quoted;
}

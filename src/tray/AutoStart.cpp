#include "tray/AutoStart.h"

#include "app/ProgramInfo.h"
#include "platform/AtomicFile.h"
#include "platform/XdgPaths.h"

#include <wx/log.h>

#include <cerrno>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
std::string Trim(const std::string& text)
{
    const auto first = text.find_first_not_of(" \t\r");
    if (first == std::string::npos)
        return std::string();
    const auto last = text.find_last_not_of(" \t\r");
    return text.substr(first, last - first + 1);
}

/// True when the [Desktop Entry] group of `text` says Hidden=true, the desktop's own way of
/// switching an autostart entry off without deleting it.
bool IsHiddenEntry(const std::string& text)
{
    bool inMainGroup = false;
    std::string::size_type start = 0;
    while (start < text.size())
    {
        auto end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        const std::string line = Trim(text.substr(start, end - start));
        start = end + 1;

        if (!line.empty() && line[0] == '[')
        {
            inMainGroup = line == "[Desktop Entry]";
            continue;
        }
        const auto equals = line.find('=');
        if (inMainGroup && equals != std::string::npos &&
            Trim(line.substr(0, equals)) == "Hidden" && Trim(line.substr(equals + 1)) == "true")
            return true;
    }
    return false;
}

void WarnSystemError(const wxString& what, const wxString& path, int error)
{
    wxLogWarning("Auto Start: could not %s %s (%s).", what, path, wxSysErrorMsgStr(error));
}

void WriteEntry()
{
    const wxString executable = ExecutablePath();
    if (executable.empty())
    {
        wxLogWarning("Auto Start: the path of the running program could not be found.");
        return;
    }
    const wxString exec = QuoteExecArgument(executable);
    if (exec.empty())
    {
        wxLogWarning("Auto Start: the program's path \"%s\" holds a line break, which a desktop "
                     "entry cannot start.",
                     executable);
        return;
    }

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

    const wxString text = "[Desktop Entry]\n"
                          "Type=Application\n"
                          "Name=Norvale\n"
                          "Comment=Sticky notes on the desktop\n"
                          "Exec=" +
                          exec +
                          "\n"
                          "Icon=" +
                          applicationId +
                          "\n"
                          "Terminal=false\n";
    // Written whole or not at all: the session never sees a half-written entry.
    std::string error;
    if (!ReplaceFileAtomically(path.utf8_string(), text.utf8_string(), 0644, error))
        wxLogWarning("Auto Start: could not write %s (%s).", path, wxString::FromUTF8(error));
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
    // An entry that cannot be read is still there: it counts as on, so the menu offers to remove
    // it.
    std::ifstream file(path.data(), std::ios::binary);
    const std::string text{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    return !IsHiddenEntry(text);
}

void SetAutoStartEntry(bool enable)
{
    if (enable)
        WriteEntry();
    else
        RemoveEntry();
}

wxString QuoteExecArgument(const wxString& argument)
{
    if (argument.Find('\n') != wxNOT_FOUND)
        return wxString();

    // Two layers of escaping: inside the double quotes of an Exec argument, " ` $ and \ take a
    // backslash; then the whole value is a desktop-entry string, whose reader turns "\\" into
    // one backslash before the Exec rules apply, so every backslash of the first layer is
    // doubled again. A literal % is a field code unless doubled.
    wxString quoted = "\"";
    for (const wxUniChar c : argument)
    {
        if (c == '"' || c == '`' || c == '$')
            quoted << "\\\\" << c;
        else if (c == '\\')
            quoted << "\\\\\\\\";
        else if (c == '%')
            quoted << "%%";
        else if (c == '\r')
            quoted << "\\r";
        else
            quoted << c;
    }
    quoted << '"';
    return quoted;
}

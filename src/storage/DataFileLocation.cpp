#include "storage/DataFileLocation.h"

#include "platform/SafeFolder.h"
#include "platform/XdgPaths.h"

#include <wx/filename.h>

#include <sys/stat.h>
#include <unistd.h>

namespace
{
const char* const fileName = "norvale.bin";

/// The data file beside the program, or empty when none stands there. `reason` says why a file
/// that stands there must not be used: only a plain file of the user's own, on a path no other
/// user may change, is safe from being swapped for a link to another file or for someone's notes.
wxString ProgramFolderFile(const wxString& executable, wxString& reason)
{
    if (executable.empty())
        return wxString();
    const wxString folder = wxFileName(executable).GetPath();
    const wxString file = folder + "/" + fileName;
    struct stat info;
    if (lstat(file.utf8_string().c_str(), &info) != 0)
        return wxString();
    if (S_ISLNK(info.st_mode))
        reason = "it is a symbolic link";
    else if (!S_ISREG(info.st_mode))
        reason = "it is not a regular file";
    else if (info.st_uid != geteuid())
        reason = "it belongs to another user";
    else
        reason = wxString::FromUTF8(WhyOthersMayChange(folder.utf8_string()));
    return file;
}
} // namespace

DataFileChoice ChooseDataFile(const wxString& program)
{
    DataFileChoice choice;
    wxString reason;
    const wxString programFile = ProgramFolderFile(program, reason);
    if (!programFile.empty() && reason.empty())
    {
        choice.path = programFile;
        choice.besideProgram = true;
        return choice;
    }
    choice.path = UserDataDir() + "/15/" + fileName;
    if (!reason.empty())
    {
        choice.refused = programFile;
        choice.why = reason;
    }
    return choice;
}

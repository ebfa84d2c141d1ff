#include "storage/NoteStorage.h"

#include "app/MainApp.h"
#include "note/Note.h"
#include "note/WithinReach.h"
#include "platform/AtomicFile.h"
#include "platform/Monitors.h"
#include "platform/WindowPosition.h"
#include "platform/XdgPaths.h"
#include "storage/AutoSave.h"
#include "storage/DataFile.h"

#include <wx/cmndata.h>
#include <wx/filename.h>
#include <wx/log.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

wxString dataFilePath;

namespace
{
const char* const fileName = "norvale.bin";
// The smallest note the corner grip allows, and a largest side that keeps the window's drawing
// surface in tens of megabytes: a note of 32767 x 32767 takes GTK a minute and gigabytes.
constexpr int smallestNoteWidth = 80;
constexpr int smallestNoteHeight = 45;
constexpr int largestNoteSide = 4096;
// Files being written start with this; one left behind by a killed save is removed at start.
const char* const tempPrefix = ".norvale.bin.";

// The file as it stood at start has been kept as norvale.bin.bak during this run.
bool backupKept = false;
// A failed save was reported and no save has succeeded since.
bool failureReported = false;

std::string Native(const wxString& path)
{
    return path.utf8_string();
}

std::string ErrorText(const std::string& action)
{
    return action + ": " + std::strerror(errno);
}

/// The data file's path with symbolic links followed, so that a link the user made to keep
/// the notes elsewhere survives the replacement of the file.
std::string TargetPath()
{
    std::string path = Native(dataFilePath);
    if (char* real = realpath(path.c_str(), nullptr))
    {
        path = real;
        std::free(real);
    }
    return path;
}

bool IsRegularFile(const wxString& path)
{
    struct stat info;
    return stat(Native(path).c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

bool ReadFile(const std::string& path, std::string& bytes)
{
    // Non-blocking, so that a FIFO in the file's place cannot stall the start.
    const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat info;
    bool ok = fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
    bytes.clear();
    char buffer[65536];
    while (ok)
    {
        const ssize_t count = read(fd, buffer, sizeof buffer);
        if (count > 0)
            bytes.append(buffer, static_cast<size_t>(count));
        else if (count == 0)
            break;
        else if (errno != EINTR)
            ok = false;
    }
    close(fd);
    return ok;
}

/// Keeps the file at `path` as `path`.bak. A hard link keeps it without reading it (so a file
/// this user may not read is kept too) and without a moment in which either name is missing;
/// file systems without hard links get a copy.
bool KeepBackup(const std::string& path, std::string& error)
{
    struct stat info;
    if (stat(path.c_str(), &info) != 0)
        return true;
    const std::string backup = path + ".bak";
    const std::string linkName = DirectoryOf(path) + "/" + tempPrefix + "bak";
    unlink(linkName.c_str());
    if (link(path.c_str(), linkName.c_str()) == 0)
    {
        chmod(linkName.c_str(), 0600);
        const bool renamed = rename(linkName.c_str(), backup.c_str()) == 0;
        if (!renamed)
            error = ErrorText("cannot keep " + backup);
        // rename does nothing when both names are links to the same file already.
        unlink(linkName.c_str());
        return renamed;
    }
    std::string bytes;
    if (!ReadFile(path, bytes))
    {
        error = ErrorText("cannot read " + path + " to keep a copy");
        return false;
    }
    return ReplaceFileAtomically(backup, bytes, 0600, error);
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

bool SaveFile(const std::string& bytes, std::string& error)
{
    const std::string path = TargetPath();
    // The directory may have gone since the start; bring it back rather than lose the notes.
    MakeDirs(wxString::FromUTF8(DirectoryOf(path)), 0700);
    if (!backupKept)
    {
        if (!KeepBackup(path, error))
            return false;
        backupKept = true;
    }
    return ReplaceFileAtomically(path, bytes, 0600, error);
}

void ReportSaveFailure(const std::string& error)
{
    const wxString message =
        wxString::Format("Norvale could not save your notes (%s). Changes made now may be lost.",
                         wxString::FromUTF8(error));
    std::fprintf(stderr, "norvale: %s\n", message.utf8_str().data());
    wxLogWarning("%s", message);
}

StoredNote DescribeNote(const Note& note)
{
    StoredNote stored;
    const wxPoint position = ScreenPosition(note);
    const wxSize size = note.GetSize();
    stored.rect = NoteRect{position.x, position.y, size.x, size.y};
    stored.noteColour = note.GetNoteColour();
    stored.titleColour = note.GetTitleColour();
    stored.onTop = note.GetOnTop();
    stored.wordWrap = note.GetWordWrap();
    const wxFontData fontData = note.GetFontData();
    stored.font = DescribeFont(fontData.GetInitialFont());
    stored.textColour = fontData.GetColour();
    stored.text = note.GetText();
    return stored;
}

void RebuildNotes(const StoredData& data)
{
    MainApp& app = wxGetApp();
    if (data.options)
    {
        app.hideAll = data.options->hideAll;
        app.defaultFont = FontFromDescription(data.options->defaultFont);
        app.defaultTextColour = data.options->defaultTextColour;
    }
    const std::vector<MonitorArea> monitors = ConnectedMonitors();
    for (const StoredNote& stored : data.notes)
    {
        Note* note = new Note();
        app.AddNote(note);
        const NoteRect& rect = stored.rect;
        // A note saved on a monitor that is gone comes back where the user can take hold of it.
        const wxRect place = WithinReach(
            wxRect(rect.x, rect.y, std::clamp(rect.width, smallestNoteWidth, largestNoteSide),
                   std::clamp(rect.height, smallestNoteHeight, largestNoteSide)),
            monitors);
        note->SetSize(place.x, place.y, place.width, place.height, wxSIZE_AUTO);
        note->SetColours(stored.noteColour, stored.titleColour);
        note->SetOnTop(stored.onTop);
        note->SetWordWrap(stored.wordWrap);
        wxFontData fontData;
        fontData.SetChosenFont(FontFromDescription(stored.font));
        fontData.SetColour(stored.textColour);
        note->SetFontData(fontData);
        note->SetText(stored.text);
        // Shown last: a hidden note counts no change, so loading leaves every note clean.
        if (!app.hideAll)
            note->Show(true);
    }
}
} // namespace

void LoadNotes()
{
    const wxString executable = ExecutablePath();
    const wxString programFile =
        executable.empty() ? wxString() : wxFileName(executable).GetPath() + "/" + fileName;
    if (!programFile.empty() && IsRegularFile(programFile))
        dataFilePath = programFile;
    else
    {
        // A portable copy keeps its notes beside the program; otherwise they live per user.
        const wxString dir = UserDataDir() + "/15";
        MakeDirs(dir, 0700);
        dataFilePath = dir + "/" + fileName;
    }
    backupKept = false;
    failureReported = false;

    const std::string path = TargetPath();
    RemoveLeftTempFiles(DirectoryOf(path));
    std::string bytes;
    if (ReadFile(path, bytes))
        RebuildNotes(ReadDataFile(bytes));
}

void SaveNotes()
{
    if (dataFilePath.empty())
        return;
    const MainApp& app = wxGetApp();
    // This save writes every change, so a pending save after typing has nothing left to do.
    if (app.autoSave)
        app.autoSave->Cancel();
    StoredOptions options;
    options.hideAll = app.hideAll;
    options.defaultFont = DescribeFont(app.defaultFont);
    options.defaultTextColour = app.defaultTextColour;
    std::vector<StoredNote> notes;
    for (const Note* note : app.notes)
        notes.push_back(DescribeNote(*note));

    std::string error;
    if (SaveFile(WriteDataFile(options, notes), error))
    {
        failureReported = false;
        return;
    }
    // Once, until a save succeeds again: a warning per keystroke would bury the user.
    if (!failureReported)
    {
        failureReported = true;
        ReportSaveFailure(error);
    }
}

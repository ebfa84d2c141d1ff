#include "storage/NoteStorage.h"

#include "app/MainApp.h"
#include "note/Note.h"
#include "note/WithinReach.h"
#include "platform/AtomicFile.h"
#include "platform/FileLock.h"
#include "platform/Monitors.h"
#include "platform/SafeFolder.h"
#include "platform/TerminationSignals.h"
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
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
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
// Where this run saves when the data file is there but cannot be read: beside it, so that
// the notes it holds are never overwritten with fewer. Empty otherwise.
std::string runFile;
// Held from the choice of the data file to the end of the run: no other Norvale writes it.
std::unique_ptr<FileLock> dataFileLock;
// The data file is the one beside the program: its path is checked again at every save.
bool besideProgram = false;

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

/// Reads the file whole. `error` says why a regular file that is there could not be read (its
/// permissions, an I/O error); it stays empty when there is no such file.
bool ReadFile(const std::string& path, std::string& bytes, std::string& error)
{
    // Non-blocking, so that a FIFO in the file's place cannot stall the start.
    const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
    {
        struct stat info;
        if (errno != ENOENT && stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode))
            error = std::strerror(errno);
        return false;
    }
    struct stat info;
    bool ok = fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
    bytes.clear();
    // Room for the whole file at once: growing by doubling would cost up to three times its size.
    if (ok)
        bytes.reserve(static_cast<size_t>(info.st_size));
    char buffer[65536];
    // A termination signal during the start ends reading a big file at once.
    while (ok && !TerminationRequested())
    {
        const ssize_t count = read(fd, buffer, sizeof buffer);
        if (count > 0)
            bytes.append(buffer, static_cast<size_t>(count));
        else if (count == 0)
            break;
        else if (errno != EINTR)
        {
            error = std::strerror(errno);
            ok = false;
        }
    }
    close(fd);
    return ok;
}

/// A name beside the data file that no save of it replaces: `path`.`kind`-<date and time>.
std::string Beside(const std::string& path, const char* kind)
{
    char stamp[32];
    const std::time_t now = std::time(nullptr);
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", std::localtime(&now));
    return path + "." + kind + "-" + stamp;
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
        // The backup shares the file's mode: a chmod here would change the file itself, which
        // may be the user's own file reached through a link.
        const bool renamed = rename(linkName.c_str(), backup.c_str()) == 0;
        if (!renamed)
            error = ErrorText("cannot keep " + backup);
        // rename does nothing when both names are links to the same file already.
        unlink(linkName.c_str());
        return renamed;
    }
    std::string bytes;
    std::string readError;
    if (!ReadFile(path, bytes, readError))
    {
        error = "cannot read " + path + " to keep a copy: " + readError;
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

/// The mode a save gives the file: private, unless the data file is a link the user made to a
/// file of their own, whose mode they chose.
mode_t SaveMode(const std::string& target)
{
    struct stat link;
    struct stat file;
    if (lstat(Native(dataFilePath).c_str(), &link) == 0 && S_ISLNK(link.st_mode) &&
        stat(target.c_str(), &file) == 0)
        return file.st_mode & 0777;
    return 0600;
}

void Warn(const wxString& message)
{
    std::fprintf(stderr, "norvale: %s\n", message.utf8_str().data());
    wxLogWarning("%s", message);
}

/// Whether this run still holds the data file's lock. A lock file removed meanwhile (by a
/// cleaner, a sync tool, a user) is taken again; when another Norvale has taken it since, that
/// run owns the file now, and this run's notes go to a file of their own beside it.
bool KeepLock(const std::string& path)
{
    if (dataFileLock && dataFileLock->StillHeld())
        return true;
    auto lock = std::make_unique<FileLock>();
    std::string error;
    const FileLock::Result taken = lock->Take(path + ".lock", error);
    if (taken == FileLock::Result::Held)
    {
        dataFileLock = std::move(lock);
        return true;
    }
    dataFileLock.reset();
    runFile = Beside(path, "new");
    const wxString cause =
        taken == FileLock::Result::HeldElsewhere
            ? wxString("another Norvale has opened it since its lock file was removed")
            : wxString::Format("its lock file was removed and cannot be made again: %s",
                               wxString::FromUTF8(error));
    Warn(wxString::Format("Norvale no longer saves your notes in %s (%s). The notes of this run "
                          "are saved in %s.",
                          wxString::FromUTF8(path), cause, wxString::FromUTF8(runFile)));
    return false;
}

bool SaveFile(const std::string& bytes, std::string& error)
{
    if (!runFile.empty())
        return ReplaceFileAtomically(runFile, bytes, 0600, error);
    // A folder on the way opened to others since the start could be swapped under the save.
    if (besideProgram)
    {
        error = WhyOthersMayChange(DirectoryOf(Native(dataFilePath)));
        if (!error.empty())
            return false;
    }
    const std::string path = TargetPath();
    struct stat info;
    if (stat(path.c_str(), &info) == 0 && !S_ISREG(info.st_mode))
    {
        error = "not a regular file";
        return false;
    }
    // The directory may have gone since the start; bring it back rather than lose the notes.
    MakeDirs(wxString::FromUTF8(DirectoryOf(path)), 0700);
    if (!KeepLock(path))
        return ReplaceFileAtomically(runFile, bytes, 0600, error);
    if (!backupKept)
    {
        if (!KeepBackup(path, error))
            return false;
        backupKept = true;
    }
    return ReplaceFileAtomically(path, bytes, SaveMode(path), error);
}

void ReportSaveFailure(const std::string& error)
{
    Warn(wxString::Format(
        "Norvale could not save your notes in %s (%s). Changes made now may be lost.",
        wxString::FromUTF8(TargetPath()), wxString::FromUTF8(error)));
}

StoredNote DescribeNote(const Note& note)
{
    StoredNote stored;
    const wxPoint position = note.GetPlace();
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

void ApplyOptions(const std::optional<StoredOptions>& options)
{
    MainApp& app = wxGetApp();
    if (!options)
        return;
    app.hideAll = options->hideAll;
    app.defaultFont = FontFromDescription(options->defaultFont);
    app.defaultTextColour = options->defaultTextColour;
}

void BuildNote(const StoredNote& stored, const std::vector<MonitorArea>& monitors)
{
    MainApp& app = wxGetApp();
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

wxString Megabytes(std::size_t bytes)
{
    return wxString::Format("%.0f MB", static_cast<double>(bytes) / (1 << 20));
}

/// Keeps the file as it was read beside it, under a name of Beside(). A hard link costs no room;
/// file systems without them get a copy of the bytes. Returns the copy's path, or empty with
/// `error` set.
std::string KeepCopy(const std::string& path, const std::string& bytes, const char* kind,
                     std::string& error)
{
    const std::string copy = Beside(path, kind);
    if (link(path.c_str(), copy.c_str()) == 0 ||
        ReplaceFileAtomically(copy, bytes, SaveMode(path), error))
        return copy;
    return std::string();
}

/// Keeps the file as it was read, since the notes built from it lack what it holds beyond
/// them; when it cannot be kept, nothing is saved this run. `what` tells what is missing.
void KeepWholeFile(const std::string& path, const std::string& bytes, const char* kind,
                   const wxString& what)
{
    std::string error;
    const std::string copy = KeepCopy(path, bytes, kind, error);
    if (!copy.empty())
    {
        Warn(what + wxString::Format(" Your notes file as it was is kept whole as %s.",
                                     wxString::FromUTF8(copy)));
        return;
    }
    AbandonDataFile();
    Warn(what + wxString::Format(" Norvale cannot keep a whole copy of %s (%s), so it saves "
                                 "nothing this time and the file stays as it is.",
                                 wxString::FromUTF8(path), wxString::FromUTF8(error)));
}

/// The notes of a run that could not read its data file go to a file of their own beside it.
void SaveBesideUnreadableFile(const std::string& path, const std::string& error)
{
    runFile = Beside(path, "new");
    Warn(wxString::Format("Norvale cannot read your notes file %s (%s), so it starts without the "
                          "notes in it and leaves the file as it is. The notes you make now are "
                          "saved in %s.",
                          wxString::FromUTF8(path), wxString::FromUTF8(error),
                          wxString::FromUTF8(runFile)));
}

wxString CutMessage(const std::vector<std::size_t>& cutSizes)
{
    if (cutSizes.size() == 1)
        return wxString::Format("A note holds %s of text, more than a note can show; Norvale "
                                "shows its first %s.",
                                Megabytes(cutSizes[0]), Megabytes(largestNoteText));
    return wxString::Format("%zu notes hold more text than a note can show; Norvale shows the "
                            "first %s of each.",
                            cutSizes.size(), Megabytes(largestNoteText));
}

/// The data file beside the program, or empty when none stands there. `reason` says why a file
/// that stands there must not be used: only a plain file of the user's own, on a path no other
/// user may change, is safe from being swapped for a link to another file or for someone's notes.
wxString ProgramFolderFile(wxString& reason)
{
    const wxString executable = ExecutablePath();
    if (executable.empty())
        return wxString();
    const wxString folder = wxFileName(executable).GetPath();
    const wxString file = folder + "/" + fileName;
    struct stat info;
    if (lstat(Native(file).c_str(), &info) != 0)
        return wxString();
    if (S_ISLNK(info.st_mode))
        reason = "it is a symbolic link";
    else if (!S_ISREG(info.st_mode))
        reason = "it is not a regular file";
    else if (info.st_uid != geteuid())
        reason = "it belongs to another user";
    else
        reason = wxString::FromUTF8(WhyOthersMayChange(Native(folder)));
    return file;
}
} // namespace

bool ClaimDataFile(wxString& problem)
{
    dataFileLock.reset();
    dataFilePath.clear();
    wxString reason;
    const wxString programFile = ProgramFolderFile(reason);
    besideProgram = !programFile.empty() && reason.empty();
    if (besideProgram)
        dataFilePath = programFile;
    else
    {
        // A portable copy keeps its notes beside the program; otherwise they live per user.
        const wxString dir = UserDataDir() + "/15";
        MakeDirs(dir, 0700);
        dataFilePath = dir + "/" + fileName;
        if (!reason.empty())
            std::fprintf(stderr, "norvale: not using %s beside the program: %s; using %s.\n",
                         programFile.utf8_str().data(), reason.utf8_str().data(),
                         dataFilePath.utf8_str().data());
    }

    // The lock sits beside the file a save replaces, so that two runs reaching one file through
    // different names, logins or lock folders still find each other.
    const std::string lockPath = TargetPath() + ".lock";
    auto lock = std::make_unique<FileLock>();
    std::string error;
    switch (lock->Take(lockPath, error))
    {
    case FileLock::Result::Held:
        dataFileLock = std::move(lock);
        return true;
    case FileLock::Result::HeldElsewhere:
        problem = wxString::Format("Norvale is already running with the notes in\n%s.",
                                   wxString::FromUTF8(TargetPath()));
        break;
    case FileLock::Result::Failed:
        problem = wxString::Format(
            "Norvale cannot lock its notes in %s (%s), so it cannot make sure that no other "
            "Norvale writes them at the same time.\nNorvale ends without opening them.",
            wxString::FromUTF8(TargetPath()), wxString::FromUTF8(error));
        break;
    }
    dataFilePath.clear();
    return false;
}

void AbandonDataFile()
{
    dataFilePath.clear();
}

void LoadNotes()
{
    if (dataFilePath.empty())
    {
        wxString problem;
        if (!ClaimDataFile(problem))
        {
            std::fprintf(stderr, "norvale: %s\n", problem.utf8_str().data());
            return;
        }
    }
    backupKept = false;
    failureReported = false;

    const std::string path = TargetPath();
    RemoveLeftTempFiles(DirectoryOf(path));
    runFile.clear();
    std::string bytes;
    std::string error;
    if (!ReadFile(path, bytes, error))
    {
        if (!error.empty())
            SaveBesideUnreadableFile(path, error);
        return;
    }
    if (TerminationRequested())
    {
        AbandonDataFile();
        return;
    }
    DataFileReader reader(bytes);
    ApplyOptions(reader.Options());
    const std::vector<MonitorArea> monitors = ConnectedMonitors();
    std::vector<std::size_t> cutSizes;
    std::size_t read = 0;
    StoredNote stored;
    while (reader.Next(stored))
    {
        // Ended during the start: nothing was changed, so the file stays as it is.
        if (TerminationRequested())
        {
            AbandonDataFile();
            return;
        }
        BuildNote(stored, monitors);
        ++read;
        if (stored.cutFrom > 0)
            cutSizes.push_back(stored.cutFrom);
    }
    if (reader.Damaged())
    {
        // The backup of the last file that read cleanly stays as it is: this one is worse.
        backupKept = true;
        KeepWholeFile(path, bytes, "damaged",
                      wxString::Format("Part of your notes file %s is damaged: Norvale could "
                                       "read %zu %s of it, and shows %s.",
                                       wxString::FromUTF8(path), read,
                                       read == 1 ? "note" : "notes",
                                       read == 1 ? "it" : "them"));
    }
    else if (!cutSizes.empty())
        KeepWholeFile(path, bytes, "whole", CutMessage(cutSizes));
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

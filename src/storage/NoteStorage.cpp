#include "storage/NoteStorage.h"

#include "platform/AtomicFile.h"
#include "platform/FileLock.h"
#include "platform/SafeFolder.h"
#include "platform/TerminationSignals.h"
#include "platform/XdgPaths.h"
#include "storage/DataFileLocation.h"

#include <wx/filename.h>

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
// Files being written start with this; one left behind by a killed save is removed at start.
const char* const tempPrefix = ".norvale.bin.";

// The file as it stood at start has been kept as norvale.bin.bak during this run.
bool backupKept = false;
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

/// Whether this run still holds the data file's lock. A lock file removed meanwhile (by a
/// cleaner, a sync tool, a user) is taken again; when another Norvale has taken it since, that
/// run owns the file now, and this run's notes go to a file of their own beside it.
bool KeepLock(const std::string& path, std::vector<wxString>& warnings)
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
    warnings.push_back(wxString::Format("Norvale no longer saves your notes in %s (%s). The notes of this run "
                          "are saved in %s.",
                          wxString::FromUTF8(path), cause, wxString::FromUTF8(runFile)));
    return false;
}

bool SaveFile(const std::string& bytes, std::string& error, std::vector<wxString>& warnings)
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
    if (!KeepLock(path, warnings))
        return ReplaceFileAtomically(runFile, bytes, 0600, error);
    if (!backupKept)
    {
        if (!KeepBackup(path, error))
            return false;
        backupKept = true;
    }
    return ReplaceFileAtomically(path, bytes, SaveMode(path), error);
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
                   const wxString& what, std::vector<wxString>& warnings)
{
    std::string error;
    const std::string copy = KeepCopy(path, bytes, kind, error);
    if (!copy.empty())
    {
        warnings.push_back(what + wxString::Format(" Your notes file as it was is kept whole as %s.",
                                     wxString::FromUTF8(copy)));
        return;
    }
    AbandonDataFile();
    warnings.push_back(what + wxString::Format(" Norvale cannot keep a whole copy of %s (%s), so it saves "
                                 "nothing this time and the file stays as it is.",
                                 wxString::FromUTF8(path), wxString::FromUTF8(error)));
}

/// The notes of a run that could not read its data file go to a file of their own beside it.
void SaveBesideUnreadableFile(const std::string& path, const std::string& error,
                              std::vector<wxString>& warnings)
{
    runFile = Beside(path, "new");
    warnings.push_back(wxString::Format("Norvale cannot read your notes file %s (%s), so it starts without the "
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

} // namespace

bool ClaimDataFile(wxString& problem)
{
    dataFileLock.reset();
    dataFilePath.clear();
    const DataFileChoice choice = ChooseDataFile();
    besideProgram = choice.besideProgram;
    dataFilePath = choice.path;
    if (!besideProgram)
        MakeDirs(wxFileName(dataFilePath).GetPath(), 0700);
    if (!choice.refused.empty())
        std::fprintf(stderr, "norvale: not using %s beside the program: %s; using %s.\n",
                     choice.refused.utf8_str().data(), choice.why.utf8_str().data(),
                     dataFilePath.utf8_str().data());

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


DataFileLoad::DataFileLoad()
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
    path = TargetPath();
    RemoveLeftTempFiles(DirectoryOf(path));
    runFile.clear();
    std::string error;
    if (!ReadFile(path, bytes, error))
    {
        if (!error.empty())
            SaveBesideUnreadableFile(path, error, warnings);
        return;
    }
    // Ended during the start: nothing was changed, so the file stays as it is.
    if (TerminationRequested())
    {
        AbandonDataFile();
        return;
    }
    reader = std::make_unique<DataFileReader>(bytes);
}

DataFileLoad::~DataFileLoad() = default;

std::optional<StoredOptions> DataFileLoad::Options() const
{
    if (!reader)
        return std::nullopt;
    return reader->Options();
}

bool DataFileLoad::Next(StoredNote& note)
{
    if (!reader || !reader->Next(note))
        return false;
    ++read;
    if (note.cutFrom > 0)
        cutSizes.push_back(note.cutFrom);
    return true;
}

std::vector<wxString> DataFileLoad::Finish()
{
    if (reader && reader->Damaged())
    {
        // The backup of the last file that read cleanly stays as it is: this one is worse.
        backupKept = true;
        KeepWholeFile(path, bytes, "damaged",
                      wxString::Format("Part of your notes file %s is damaged: Norvale could "
                                       "read %zu %s of it, and shows %s.",
                                       wxString::FromUTF8(path), read,
                                       read == 1 ? "note" : "notes",
                                       read == 1 ? "it" : "them"),
                      warnings);
    }
    else if (reader && !cutSizes.empty())
        KeepWholeFile(path, bytes, "whole", CutMessage(cutSizes), warnings);
    return std::move(warnings);
}

bool WriteNotes(const StoredOptions& options, const std::vector<StoredNote>& notes,
                std::string& error, std::vector<wxString>& warnings)
{
    if (dataFilePath.empty())
        return true;
    return SaveFile(WriteDataFile(options, notes), error, warnings);
}

std::string DataFileTarget()
{
    return TargetPath();
}

#include "storage/DataFileStore.h"

#include "platform/AtomicFile.h"
#include "platform/FileLock.h"
#include "platform/SafeFolder.h"
#include "platform/XdgPaths.h"
#include "storage/FileSource.h"
#include "storage/KeptCopies.h"
#include "storage/NoteMerge.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <utility>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
std::string BaseName(const std::string& path)
{
    return path.substr(path.rfind('/') + 1);
}

std::string RealPath(const std::string& path)
{
    char* real = realpath(path.c_str(), nullptr);
    if (real == nullptr)
        return std::string();
    std::string result = real;
    std::free(real);
    return result;
}

/// Where the link at `link` leads, its folder's links followed; the target itself need not
/// exist yet (a synced folder the file has not reached). Empty when its folder does not exist.
std::string LinkTarget(const std::string& link)
{
    const std::string real = RealPath(link);
    if (!real.empty())
        return real;
    char target[4096];
    const ssize_t length = readlink(link.c_str(), target, sizeof target - 1);
    if (length <= 0)
        return std::string();
    std::string path(target, static_cast<size_t>(length));
    if (path[0] != '/')
        path = DirectoryOf(link) + "/" + path;
    const std::string folder = RealPath(DirectoryOf(path));
    return folder.empty() ? std::string() : folder + "/" + BaseName(path);
}

/// Whether the data file `file` in `folder` is a link the user made rather than one a sync
/// engine could have brought: it stands in a folder of its own that is not itself a link.
bool IsUsersLink(const std::string& folder, const std::string& file)
{
    struct stat folderInfo;
    struct stat fileInfo;
    return lstat(folder.c_str(), &folderInfo) == 0 && S_ISDIR(folderInfo.st_mode) &&
           lstat(file.c_str(), &fileInfo) == 0 && S_ISLNK(fileInfo.st_mode) &&
           fileInfo.st_uid == geteuid();
}

/// The data as it reads back from the file written of it, so that the same file put back
/// again is told from a change.
StoredData AsReadBack(StoredOptions options, std::vector<StoredNote> notes,
                      const wxString& defaultFace)
{
    options.defaultFont = KeptFontDescription(options.defaultFont, defaultFace);
    for (StoredNote& note : notes)
        note.font = KeptFontDescription(note.font, defaultFace);
    return StoredData{std::move(options), std::move(notes)};
}

wxString FromUtf8(const std::string& text)
{
    return wxString::FromUTF8(text);
}

/// Reads the data file open as `file` whole; nothing when it cannot be, `reason` then says
/// why it cannot be read, and stays empty when it is incomplete or damaged.
std::optional<StoredData> ReadWhole(int file, wxString& reason)
{
    FileSource source;
    source.Adopt(file);
    std::optional<StoredData> data = ReadWholeDataFile(source);
    if (!source.Error().empty())
    {
        reason = FromUtf8(source.Error());
        return std::nullopt;
    }
    // Half written by a tool that writes in place, or damaged: its notes would replace whole
    // notes with parts of them.
    return data;
}

bool HasCutNotes(const StoredData& data)
{
    return data.moreNotes || std::any_of(data.notes.begin(), data.notes.end(),
                                         [](const StoredNote& note) { return note.cutFrom > 0; });
}

/// A notice of `kind` about the file at `path`, with the copy `copy` kept in `folder`, or the
/// reason none could be.
StoreNotice NoticeWithCopy(StoreNotice::Kind kind, const wxString& path, const HeldFolder& folder,
                           const std::string& copy, const std::string& copyError)
{
    StoreNotice notice{kind, path};
    if (!copy.empty())
        notice.copy = FromUtf8(folder.PathOf(copy));
    else
        notice.copyError = FromUtf8(copyError);
    return notice;
}
} // namespace

DataFileStore::DataFileStore(std::function<wxString()> defaultFace) : defaultFace(std::move(defaultFace))
{
}

DataFileStore::~DataFileStore()
{
    if (startFile >= 0)
        close(startFile);
}

bool DataFileStore::Locate(const DataFileChoice& choice, bool make, std::string& error)
{
    besideProgram = choice.besideProgram;
    followedLink = false;
    const std::string path = choice.path.utf8_string();
    std::string folderPath = DirectoryOf(path);
    name = BaseName(path);
    if (make && !besideProgram)
        MakeDirs(wxString::FromUTF8(folderPath), 0700);
    // The user's own setup, followed this once: a data folder linked into a synced folder,
    // or, in a folder of its own, a link to the data file there.
    std::string realFolder = RealPath(folderPath);
    if (!realFolder.empty() && !besideProgram && IsUsersLink(folderPath, path))
    {
        const std::string target = LinkTarget(path);
        if (!target.empty())
        {
            realFolder = DirectoryOf(target);
            name = BaseName(target);
            followedLink = true;
        }
    }
    if (realFolder.empty())
        error = "its folder " + folderPath + " cannot be opened";
    else if (!folder.Open(realFolder, error))
        error = "its folder " + realFolder + " cannot be opened";
    dataFilePath = FromUtf8((realFolder.empty() ? folderPath : realFolder) + "/" + name);
    return error.empty();
}

bool DataFileStore::Claim(const DataFileChoice& choice, StoreNotice& problem)
{
    Abandon();
    lock.reset();
    if (!choice.refused.empty())
        std::fprintf(stderr, "norvale: not using %s beside the program: %s; using %s.\n",
                     choice.refused.utf8_str().data(), choice.why.utf8_str().data(),
                     choice.path.utf8_str().data());
    std::string error;
    if (Locate(choice, true, error))
    {
        auto taken = std::make_unique<FileLock>();
        switch (TakeLock(*taken, error))
        {
        case FileLock::Result::Held:
            lock = std::move(taken);
            claimed = true;
            return true;
        case FileLock::Result::HeldElsewhere:
            problem = StoreNotice{StoreNotice::Kind::AlreadyRunning, dataFilePath};
            return false;
        case FileLock::Result::Failed:
            break;
        }
    }
    problem = StoreNotice{StoreNotice::Kind::CannotLock, dataFilePath, FromUtf8(error)};
    return false;
}

std::optional<StoredData> DataFileStore::ReadAsItIs(const DataFileChoice& choice,
                                                    std::string& error)
{
    // Before Norvale first ran there is no folder either: no notes.
    struct stat info;
    if (lstat(DirectoryOf(choice.path.utf8_string()).c_str(), &info) != 0 && errno == ENOENT)
        return StoredData();
    if (!Locate(choice, false, error))
        return std::nullopt;
    const int file = folder.OpenToRead(name, error);
    if (file < 0)
    {
        // No file is no notes.
        if (error.empty())
            return StoredData();
        return std::nullopt;
    }
    wxString reason;
    std::optional<StoredData> data = ReadWhole(file, reason);
    if (!data)
        error = reason.empty() ? "it is damaged" : reason.utf8_string();
    return data;
}

void DataFileStore::Abandon()
{
    claimed = false;
}

void DataFileStore::BeginStart()
{
    backupKept = false;
    runFile.clear();
    runFileMade = false;
    distrustCurrent = false;
    RemoveLeftSaveFiles(folder, name);
    knownState = folder.StateOf(name);
}

int DataFileStore::OpenAtStart(std::string& error)
{
    const FileState state = folder.StateOf(name);
    if (state.link)
    {
        error = "it is a symbolic link, which Norvale does not follow in a folder that a sync "
                "engine may write";
        return -1;
    }
    const int file = folder.OpenToRead(name, error);
    if (file < 0)
        return -1;
    // The state of the very version read: a change made from now on is a change from outside.
    knownState = StateOfOpenFile(file);
    if (startFile >= 0)
        close(startFile);
    startFile = fcntl(file, F_DUPFD_CLOEXEC, 0);
    return file;
}

void DataFileStore::RememberRead(StoredData data)
{
    known = std::move(data);
}

std::string DataFileStore::SaveBeside(const char* kind)
{
    // The name is told to the user now; the first save makes the file, under the next free
    // name should this one be taken by then.
    runFile = FreeKeptName(folder, name, kind);
    runFileMade = false;
    return folder.PathOf(runFile);
}

std::string DataFileStore::KeepStartFile(const char* kind, std::string& error)
{
    if (startFile < 0)
    {
        error = "the file is no longer open";
        return std::string();
    }
    const std::string copy = KeepCopy(folder, startFile, name, kind, Mode(folder.StateOf(name)),
                                      error);
    return copy.empty() ? std::string() : folder.PathOf(copy);
}

std::optional<OutsideChange> DataFileStore::ReadOutsideChange(std::vector<StoreNotice>& warnings,
                                                              bool& replaceDue)
{
    if (!SavesIntoDataFile())
        return std::nullopt;
    const FileState state = folder.StateOf(name);
    // A file gone (a sync engine moving it about) is no change: the next save makes it again.
    if (state == knownState || !state.exists)
        return std::nullopt;
    if (state.link)
    {
        replaceDue = true;
        return std::nullopt;
    }
    // A folder or a FIFO: the save says why it cannot replace it.
    if (!state.regular)
        return std::nullopt;
    std::string error;
    const int file = folder.OpenToRead(name, error);
    if (file < 0)
        return std::nullopt;
    const FileState read = StateOfOpenFile(file);
    knownState = read;
    if (distrustCurrent)
    {
        warnings.push_back(KeepUnfinished(file));
        close(file);
        replaceDue = true;
        return std::nullopt;
    }
    wxString reason;
    std::optional<StoredData> theirs = ReadWhole(file, reason);
    if (!theirs)
    {
        std::string keepError;
        const std::string copy = KeepVersion(read, "unreadable", keepError);
        StoreNotice notice = NoticeWithCopy(StoreNotice::Kind::ChangedUnreadable, dataFilePath,
                                            folder, copy, keepError);
        notice.reason = reason;
        warnings.push_back(std::move(notice));
        return std::nullopt;
    }
    // The same notes put back, or the file touched.
    if (SameData(*theirs, known))
        return std::nullopt;
    if (HasCutNotes(*theirs))
    {
        std::string keepError;
        const std::string copy = KeepVersion(read, "whole", keepError);
        warnings.push_back(NoticeWithCopy(StoreNotice::Kind::LongFromOutside, dataFilePath,
                                          folder, copy, keepError));
    }
    // A run that started with no file, or a damaged one, has the notes it read as the base;
    // the options of a file without them are taken as they are now.
    OutsideChange change;
    change.base = std::move(known);
    known = *theirs;
    change.theirs = std::move(*theirs);
    return change;
}

SaveOutcome DataFileStore::Write(StoredOptions options, std::vector<StoredNote> notes,
                                 std::vector<StoreNotice>& warnings)
{
    SaveOutcome outcome;
    if (!claimed)
    {
        outcome.saved = true;
        return outcome;
    }
    StoredData kept = AsReadBack(std::move(options), std::move(notes), defaultFace());
    const std::string bytes = WriteDataFile(*kept.options, kept.notes);
    if (!runFile.empty())
    {
        outcome.saved = SaveIntoRunFile(bytes, outcome.error);
        return outcome;
    }
    return SaveIntoDataFile(std::move(kept), bytes, warnings);
}

bool DataFileStore::SaveIntoRunFile(const std::string& bytes, std::string& error)
{
    FileState written;
    const std::string temp = folder.WriteNew(SaveFilePrefix(name), bytes, 0600, written, error);
    if (temp.empty())
        return false;
    if (runFileMade)
        return folder.Replace(temp, runFile, error);
    // The first save makes the file: it takes no file that stands there.
    if (!folder.RenameNew(temp, runFile))
    {
        const std::string kept = MoveToKeptCopy(folder, temp, name, "new");
        if (kept.empty())
        {
            folder.Remove(temp);
            error = "cannot make a file beside " + folder.PathOf(name);
            return false;
        }
        runFile = kept;
    }
    runFileMade = true;
    return true;
}

SaveOutcome DataFileStore::SaveIntoDataFile(StoredData data, const std::string& bytes,
                                            std::vector<StoreNotice>& warnings)
{
    SaveOutcome outcome;
    // A folder on the way opened to others since the start could be swapped under the save.
    if (besideProgram)
    {
        outcome.error = WhyOthersMayChange(folder.Path());
        if (!outcome.error.empty())
            return outcome;
    }
    const FileState current = folder.StateOf(name);
    if (current.exists && !current.regular && !current.link)
    {
        outcome.error = "not a regular file";
        return outcome;
    }
    std::string lockError;
    const Lock kept = KeepLock(lockError);
    if (kept != Lock::Held)
    {
        StoreNotice notice{StoreNotice::Kind::LockLost, dataFilePath, FromUtf8(lockError)};
        notice.heldElsewhere = kept == Lock::HeldElsewhere;
        notice.copy = FromUtf8(SaveBeside("new"));
        warnings.push_back(std::move(notice));
        outcome.saved = SaveIntoRunFile(bytes, outcome.error);
        return outcome;
    }
    if (!backupKept && startFile >= 0)
    {
        if (!KeepBackup(folder, startFile, name, outcome.error))
            return outcome;
        backupKept = true;
        close(startFile);
        startFile = -1;
    }
    FileState written;
    const std::string temp =
        folder.WriteNew(SaveFilePrefix(name), bytes, Mode(current), written, outcome.error);
    if (temp.empty())
        return outcome;
    if (beforeSwap)
        beforeSwap();
    // The swap itself is the check: whatever stands in place the moment the save's file goes
    // there comes out under the save's name, and is looked at before it goes.
    bool toExists = current.exists;
    HeldFolder::Swap swap = folder.SwapIn(temp, name, toExists, outcome.error);
    if (swap == HeldFolder::Swap::Taken)
    {
        toExists = !toExists;
        swap = folder.SwapIn(temp, name, toExists, outcome.error);
    }
    if (swap == HeldFolder::Swap::Unsupported)
    {
        // Some network file systems cannot swap: a last look, then a plain rename, which leaves
        // only the moment between the two for a new version to be lost in.
        if (folder.StateOf(name) != knownState)
        {
            folder.Remove(temp);
            outcome.again = true;
            return outcome;
        }
        swap = folder.Replace(temp, name, outcome.error) ? HeldFolder::Swap::Placed
                                                          : HeldFolder::Swap::Failed;
    }
    if (swap != HeldFolder::Swap::Exchanged && swap != HeldFolder::Swap::Placed)
    {
        if (outcome.error.empty())
            outcome.error = "cannot replace " + folder.PathOf(name) + ": it keeps changing";
        folder.Remove(temp);
        return outcome;
    }
    folder.Sync();
    outcome.saved = true;
    StoredData before = std::move(known);
    const FileState beforeState = knownState;
    known = std::move(data);
    knownState = written;
    for (const StoredNote* note : NotesNotIn(before.notes, known.notes))
        outcome.replaced.push_back(*note);
    if (swap == HeldFolder::Swap::Exchanged)
    {
        if (folder.StateOf(temp) == beforeState)
            folder.Remove(temp);
        else
            TakeDisplaced(temp, outcome, warnings);
    }
    if (outcome.displaced)
        // What arrived after this run last looked is merged against what it looked at.
        outcome.displaced->base = std::move(before);
    else if (!outcome.saved)
    {
        known = std::move(before);
        knownState = beforeState;
    }
    return outcome;
}

void DataFileStore::TakeDisplaced(const std::string& entry, SaveOutcome& outcome,
                                  std::vector<StoreNotice>& warnings)
{
    const FileState out = folder.StateOf(entry);
    if (out.link)
    {
        folder.Remove(entry);
        warnings.push_back(StoreNotice{StoreNotice::Kind::LinkReplaced, dataFilePath});
        return;
    }
    if (!out.regular)
    {
        // A folder came meanwhile: it goes back where it stood, and the save fails as it
        // would have had it come before.
        std::string error;
        if (folder.SwapIn(entry, name, true, error) == HeldFolder::Swap::Exchanged)
        {
            folder.Remove(entry);
            outcome.saved = false;
            outcome.error = "not a regular file";
        }
        return;
    }
    std::string error;
    const int file = folder.OpenToRead(entry, error);
    if (file >= 0 && distrustCurrent)
    {
        warnings.push_back(KeepUnfinished(file));
        close(file);
        folder.Remove(entry);
        return;
    }
    wxString reason = FromUtf8(error);
    std::optional<StoredData> theirs = file >= 0 ? ReadWhole(file, reason) : std::nullopt;
    if (!theirs)
    {
        const std::string copy = MoveToKeptCopy(folder, entry, name, "unreadable");
        StoreNotice notice = NoticeWithCopy(StoreNotice::Kind::ChangedWhileSaving, dataFilePath,
                                            folder, copy, std::string());
        notice.reason = reason;
        warnings.push_back(std::move(notice));
        if (copy.empty())
            folder.Remove(entry);
        return;
    }
    if (HasCutNotes(*theirs))
    {
        const std::string copy = MoveToKeptCopy(folder, entry, name, "whole");
        warnings.push_back(NoticeWithCopy(StoreNotice::Kind::LongFromOutside, dataFilePath,
                                          folder, copy, error));
        if (copy.empty())
            folder.Remove(entry);
    }
    else
        folder.Remove(entry);
    outcome.displaced = OutsideChange{StoredData(), std::move(*theirs)};
}

std::string DataFileStore::KeepElsewhere(const StoredOptions& options,
                                         const std::vector<StoredNote>& notes, std::string& error)
{
    const StoredData asKept = AsReadBack(options, notes, defaultFace());
    const std::string bytes = WriteDataFile(*asKept.options, asKept.notes);
    if (folder.IsOpen())
    {
        const std::string kept = WriteKeptCopy(folder, name, "new", bytes, error);
        if (!kept.empty())
            return folder.PathOf(kept);
    }
    std::string stateError;
    const std::unique_ptr<HeldFolder> state = OpenUserStateFolder(stateError);
    const std::string kept =
        state ? WriteKeptCopy(*state, "norvale.bin", "new", bytes, stateError) : std::string();
    if (kept.empty())
    {
        error += error.empty() ? stateError : "; " + stateError;
        return std::string();
    }
    return state->PathOf(kept);
}

std::vector<StoredNote> DataFileStore::AsWritten(std::vector<StoredNote> notes) const
{
    const wxString face = defaultFace();
    for (StoredNote& note : notes)
        note.font = KeptFontDescription(note.font, face);
    return notes;
}

int DataFileStore::OpenDataFile(std::string& error) const
{
    return folder.OpenToRead(name, error);
}

std::unique_ptr<HeldFolder> DataFileStore::HoldDataFolder(std::string& error) const
{
    auto held = std::make_unique<HeldFolder>();
    if (!held->Open(folder.Path(), error))
        return nullptr;
    return held;
}

std::unique_ptr<HeldFolder> OpenOwnFolder(const wxString& path, std::string& error)
{
    auto folder = std::make_unique<HeldFolder>();
    if (!MakeDirs(path, 0700))
    {
        error = "cannot make " + path.utf8_string();
        return nullptr;
    }
    if (!folder->Open(RealPath(path.utf8_string()), error))
        return nullptr;
    return folder;
}

std::unique_ptr<HeldFolder> OpenUserStateFolder(std::string& error)
{
    return OpenOwnFolder(XdgStateHome() + "/norvale", error);
}

std::string DataFileStore::KeepVersion(const FileState& version, const char* kind,
                                       std::string& error)
{
    // Only the version that was read: one that took its place since is another change.
    const int file = folder.OpenToRead(name, error);
    std::string copy;
    if (file >= 0 && StateOfOpenFile(file) == version)
        copy = KeepCopy(folder, file, name, kind, Mode(version), error);
    else if (error.empty())
        error = "it has been replaced since";
    if (file >= 0)
        close(file);
    return copy;
}

StoreNotice DataFileStore::KeepUnfinished(int file)
{
    distrustCurrent = false;
    std::string error;
    const std::string copy = KeepCopy(folder, file, name, "unreadable", 0600, error);
    return NoticeWithCopy(StoreNotice::Kind::WrittenInPlace, dataFilePath, folder, copy, error);
}

FileLock::Result DataFileStore::TakeLock(FileLock& taken, std::string& error) const
{
    // The lock is on the data file's folder itself, so that two runs reaching one file through
    // different names or logins find each other, and nothing that belongs to this machine
    // alone lies in a folder that a sync engine passes on (where it would report a file it
    // cannot sync). Where the folder cannot be locked, a lock file beside the data file does it.
    const FileLock::Result result = taken.TakeFolder(folder.Descriptor(), error);
    if (result != FileLock::Result::Failed)
        return result;
    error.clear();
    return taken.Take(folder.Descriptor(), name + ".lock", error);
}

DataFileStore::Lock DataFileStore::KeepLock(std::string& error)
{
    if (lock && lock->StillHeld())
        return Lock::Held;
    // A lock file removed meanwhile (by a cleaner, a sync tool, a user) is taken again when
    // no one else has.
    auto taken = std::make_unique<FileLock>();
    switch (TakeLock(*taken, error))
    {
    case FileLock::Result::Held:
        lock = std::move(taken);
        return Lock::Held;
    case FileLock::Result::HeldElsewhere:
        lock.reset();
        return Lock::HeldElsewhere;
    case FileLock::Result::Failed:
        break;
    }
    lock.reset();
    return Lock::Failed;
}

mode_t DataFileStore::Mode(const FileState& current) const
{
    // Private, unless the user linked the data file to a file of their own, whose mode they
    // chose.
    return followedLink && current.regular ? current.mode & 0777 : 0600;
}

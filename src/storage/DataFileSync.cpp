#include "storage/DataFileSync.h"

#include "storage/DataFileClaim.h"
#include "storage/FileSource.h"
#include "storage/KeptCopies.h"
#include "storage/NoteMerge.h"
#include "storage/NoteStorage.h"

#include <algorithm>
#include <sys/stat.h>

namespace
{
/// What tells one state of a file from another without reading it: a sync engine renames a
/// new file into place (a new inode), an editor writes in place (a new time or size). Not the
/// status time: keeping a copy as a hard link changes it.
struct FileState
{
    bool exists = false;
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    timespec modified{};

    bool operator==(const FileState& other) const
    {
        return exists == other.exists && device == other.device && inode == other.inode &&
               size == other.size && modified.tv_sec == other.modified.tv_sec &&
               modified.tv_nsec == other.modified.tv_nsec;
    }
};

FileState StateOf(const std::string& path)
{
    FileState state;
    struct stat info;
    if (stat(path.c_str(), &info) != 0)
        return state;
    state.exists = true;
    state.device = info.st_dev;
    state.inode = info.st_ino;
    state.size = info.st_size;
    state.modified = info.st_mtim;
    return state;
}

// What the data file held as this run last read or wrote it (the notes as read: of a text too
// long for a note, its first part), and the state it had then.
StoredData known;
FileState knownState;

/// Keeps a file that cannot be taken beside the data file, and tells the user.
void KeepUnreadable(const std::string& path, const wxString& why, std::vector<wxString>& warnings)
{
    std::string error;
    const std::string copy = KeepCopy(path, "unreadable", DataFileMode(path), error);
    const wxString kept =
        copy.empty() ? wxString::Format("It could not be kept (%s).", wxString::FromUTF8(error))
                     : wxString::Format("It is kept as %s.", wxString::FromUTF8(copy));
    warnings.push_back(wxString::Format("Your notes file %s was changed outside Norvale, but %s, "
                                        "so Norvale keeps the notes it shows and saves them "
                                        "there. %s",
                                        wxString::FromUTF8(path), why, kept));
}
} // namespace

void TakeDataFileState()
{
    knownState = StateOf(DataFileTarget());
}

void RememberReadDataFile(StoredData data)
{
    known = std::move(data);
}

void RememberDataFile(StoredData data)
{
    known = std::move(data);
    TakeDataFileState();
}

std::optional<OutsideChange> ReadOutsideChange(std::vector<wxString>& warnings)
{
    if (!SavesIntoDataFile())
        return std::nullopt;
    const std::string path = DataFileTarget();
    const FileState state = StateOf(path);
    // A file gone (a sync engine moving it about) is no change: the next save makes it again.
    if (state == knownState || !state.exists)
        return std::nullopt;
    knownState = state;
    FileSource file;
    std::string error;
    if (!file.Open(path, error))
    {
        if (!error.empty())
            KeepUnreadable(path,
                           wxString::Format("it cannot be read (%s)", wxString::FromUTF8(error)),
                           warnings);
        return std::nullopt;
    }
    std::optional<StoredData> theirs = ReadWholeDataFile(file);
    if (!file.Error().empty())
    {
        KeepUnreadable(
            path, wxString::Format("it cannot be read (%s)", wxString::FromUTF8(file.Error())),
            warnings);
        return std::nullopt;
    }
    if (!theirs)
    {
        // Half written by a tool that writes in place, or damaged: its notes would replace
        // whole notes with parts of them.
        KeepUnreadable(path, "it is incomplete or damaged", warnings);
        return std::nullopt;
    }
    // The same notes put back, or the file touched.
    if (SameData(*theirs, known))
        return std::nullopt;
    if (std::any_of(theirs->notes.begin(), theirs->notes.end(),
                    [](const StoredNote& note) { return note.cutFrom > 0; }))
    {
        const std::string copy = KeepCopy(path, "whole", DataFileMode(path), error);
        warnings.push_back(wxString::Format(
            "A note that came into your notes file %s from outside Norvale holds more text than "
            "a note can show; Norvale shows the first part. %s",
            wxString::FromUTF8(path),
            copy.empty() ? wxString::Format("The file could not be kept whole (%s).",
                                            wxString::FromUTF8(error))
                         : wxString::Format("The file as it was is kept whole as %s.",
                                            wxString::FromUTF8(copy))));
    }
    // A run that started with no file, or a damaged one, has the notes it read as the base;
    // the options of a file without them are taken as they are now.
    OutsideChange change;
    change.base = std::move(known);
    known = *theirs;
    change.theirs = std::move(*theirs);
    return change;
}

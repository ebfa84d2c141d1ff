#include "storage/DataFileSync.h"

#include "platform/WholeFile.h"
#include "storage/DataFileClaim.h"
#include "storage/KeptCopies.h"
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

// The data file as this run last read or wrote it, and the state it had then.
std::string knownBytes;
FileState knownState;

/// Keeps a file that cannot be taken beside the data file, and tells the user.
void KeepUnreadable(const std::string& path, const std::string& bytes, const wxString& why,
                    std::vector<wxString>& warnings)
{
    std::string error;
    const std::string copy = KeepCopy(path, bytes, "unreadable", DataFileMode(path), error);
    const wxString kept =
        copy.empty() ? wxString::Format("It could not be kept (%s).", wxString::FromUTF8(error))
                     : wxString::Format("It is kept as %s.", wxString::FromUTF8(copy));
    warnings.push_back(wxString::Format("Your notes file %s was changed outside Norvale, but %s, "
                                        "so Norvale keeps the notes it shows and saves them "
                                        "there. %s",
                                        wxString::FromUTF8(path), why, kept));
}
} // namespace

void RememberDataFile(std::string bytes)
{
    knownBytes = std::move(bytes);
    knownState = StateOf(DataFileTarget());
}

const std::string& KnownDataFileBytes()
{
    return knownBytes;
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
    std::string bytes;
    std::string error;
    if (!ReadWholeFile(path, bytes, error))
    {
        knownState = state;
        if (!error.empty())
            KeepUnreadable(path, bytes,
                           wxString::Format("it cannot be read (%s)", wxString::FromUTF8(error)),
                           warnings);
        return std::nullopt;
    }
    knownState = state;
    if (bytes == knownBytes)
        return std::nullopt;
    std::optional<StoredData> theirs = ReadWholeDataFile(bytes);
    if (!theirs)
    {
        // Half written by a tool that writes in place, or damaged: its notes would replace
        // whole notes with parts of them.
        KeepUnreadable(path, bytes, "it is incomplete or damaged", warnings);
        return std::nullopt;
    }
    if (std::any_of(theirs->notes.begin(), theirs->notes.end(),
                    [](const StoredNote& note) { return note.cutFrom > 0; }))
    {
        const std::string copy = KeepCopy(path, bytes, "whole", DataFileMode(path), error);
        warnings.push_back(wxString::Format(
            "A note that came into your notes file %s from outside Norvale holds more text than "
            "a note can show; Norvale shows the first part. %s",
            wxString::FromUTF8(path),
            copy.empty() ? wxString::Format("The file could not be kept whole (%s).",
                                            wxString::FromUTF8(error))
                         : wxString::Format("The file as it was is kept whole as %s.",
                                            wxString::FromUTF8(copy))));
    }
    OutsideChange change;
    change.theirs = std::move(*theirs);
    // A run that started with no file, or a damaged one, has the notes it read as the base;
    // the options of a file without them are taken as they are now.
    change.base = ReadDataFile(knownBytes);
    knownBytes = std::move(bytes);
    return change;
}

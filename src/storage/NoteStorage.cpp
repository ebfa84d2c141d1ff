#include "storage/NoteStorage.h"

#include "platform/AtomicFile.h"
#include "platform/XdgPaths.h"
#include "storage/DataFileSync.h"
#include "storage/KeptCopies.h"

#include <sys/stat.h>

namespace
{
// The file as it stood at start has been kept as norvale.bin.bak during this run.
bool backupKept = false;
// Where this run saves instead of the data file, so that notes it cannot see are never
// overwritten with fewer. Empty while saves go to the data file.
std::string runFile;

/// Whether this run may still save into the data file at `path`. When another Norvale has
/// taken its lock since the lock file was removed, that run owns the file now, and this run's
/// notes go to a file of their own beside it.
bool KeepLock(const std::string& path, std::vector<wxString>& warnings)
{
    std::string error;
    const LockKept kept = KeepDataFileLock(error);
    if (kept == LockKept::Held)
        return true;
    runFile = BesideName(path, "new");
    const wxString cause =
        kept == LockKept::HeldElsewhere
            ? wxString("another Norvale has opened it since its lock file was removed")
            : wxString::Format("its lock file was removed and cannot be made again: %s",
                               wxString::FromUTF8(error));
    warnings.push_back(wxString::Format("Norvale no longer saves your notes in %s (%s). The notes "
                                        "of this run are saved in %s.",
                                        wxString::FromUTF8(path), cause,
                                        wxString::FromUTF8(runFile)));
    return false;
}

/// Saves `data`, written as `bytes`, and remembers it as what the data file holds.
bool SaveFile(StoredData data, const std::string& bytes, std::string& error,
              std::vector<wxString>& warnings)
{
    if (!runFile.empty())
        return ReplaceFileAtomically(runFile, bytes, 0600, error);
    // A folder on the way opened to others since the start could be swapped under the save.
    error = WhyOthersMayChangeDataFile();
    if (!error.empty())
        return false;
    const std::string path = DataFileTarget();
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
    if (!ReplaceFileAtomically(path, bytes, DataFileMode(path), error))
        return false;
    RememberDataFile(std::move(data));
    return true;
}
} // namespace

bool WriteNotes(StoredOptions options, std::vector<StoredNote> notes, std::string& error,
                std::vector<wxString>& warnings)
{
    if (dataFilePath.empty())
        return true;
    const std::string bytes = WriteDataFile(options, notes);
    // As the file reads back, so that the same file put back again is told from a change.
    options.defaultFont = KeptFontDescription(options.defaultFont);
    for (StoredNote& note : notes)
        note.font = KeptFontDescription(note.font);
    return SaveFile(StoredData{std::move(options), std::move(notes)}, bytes, error, warnings);
}

bool SavesIntoDataFile()
{
    return !dataFilePath.empty() && runFile.empty();
}

void StartSaves()
{
    backupKept = false;
    runFile.clear();
}

void SaveInstead(const std::string& file)
{
    runFile = file;
}

void LeaveBackupAsItIs()
{
    backupKept = true;
}

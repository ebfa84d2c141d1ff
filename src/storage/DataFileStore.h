#pragma once

#include "platform/FileLock.h"
#include "platform/HeldFolder.h"
#include "storage/DataFile.h"
#include "storage/StoreNotice.h"
#include "storage/DataFileLocation.h"

#include <wx/string.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

/// Two versions of the data file: the one this run last read or wrote, and one someone else
/// (a sync engine, another machine's Norvale) wrote since.
struct OutsideChange
{
    StoredData base;
    StoredData theirs;
};

/// The user's state folder for Norvale ($XDG_STATE_HOME/norvale), made private (0700) when
/// missing, held open; nothing with `error` set when it cannot be.
std::unique_ptr<HeldFolder> OpenUserStateFolder(std::string& error);
/// Holds the folder at `path`, made (0700, with its parents) when it is missing; nothing, with
/// `error` set, when it cannot be.
std::unique_ptr<HeldFolder> OpenOwnFolder(const wxString& path, std::string& error);

/// What a save did.
struct SaveOutcome
{
    bool saved = false;
    /// Why the save failed.
    std::string error;
    /// A version that someone else put in place of the data file while the save was being
    /// written, which the save swapped out rather than overwrote: merge it in and save again.
    std::optional<OutsideChange> displaced;
    /// The data file changed while the save was being written, on a file system that cannot
    /// swap two files: nothing was written; take the change in and save again.
    bool again = false;
    /// The notes of the version this save replaced that it does not hold as they were: what
    /// was changed or deleted since.
    std::vector<StoredNote> replaced;
};

/// A run's data file: where it is, its lock, the version this run last read or wrote, and
/// where saves go.
///
/// The data file's folder, and a link the user made to keep the file elsewhere, are followed
/// once, when the run claims the file. From then on everything happens in that very folder,
/// held open, and no link is followed: a link that comes in place of the data file (a sync
/// engine brings links as they are) is never read or written through, and a save replaces it
/// with a plain file. Nothing is written outside the folder.
class DataFileStore
{
public:
    /// `defaultFace` gives the toolkit's name for the face it draws by default: a note whose
    /// font names no face is saved with it, which every reader of the file understands.
    explicit DataFileStore(std::function<wxString()> defaultFace);
    ~DataFileStore();
    DataFileStore(const DataFileStore&) = delete;
    DataFileStore& operator=(const DataFileStore&) = delete;

    /// Takes the data file of `choice` for this run and locks it against every other Norvale.
    /// A data file that is a link is followed only in the per-user folder when that folder is
    /// not itself a link (into a synced folder, where a sync engine could have made the link).
    /// False when the file cannot be claimed: `problem` tells the user why, and the file must
    /// be neither read nor written.
    bool Claim(const DataFileChoice& choice, StoreNotice& problem);
    /// Reads the data file of `choice` as it is, without claiming it, for a look at the notes
    /// while no Norvale runs; nothing, with `error` set, when it cannot be read whole.
    std::optional<StoredData> ReadAsItIs(const DataFileChoice& choice, std::string& error);
    /// Gives the file up for the rest of the run: later saves write nothing.
    void Abandon();
    bool IsClaimed() const { return claimed; }
    /// Whether the data file is a portable copy's, beside the program: nothing of Norvale's
    /// goes into the user's home then.
    bool IsBesideProgram() const { return besideProgram; }
    /// The data file open to read, as it stands; -1, with `error` set, when it cannot be.
    int OpenDataFile(std::string& error) const;
    /// A hold of its own on the data file's folder, for a file kept beside the data file.
    std::unique_ptr<HeldFolder> HoldDataFolder(std::string& error) const;
    /// The data file's full path, the folder's links followed at the claim; empty while none
    /// is claimed.
    const wxString& DataFilePath() const { return dataFilePath; }
    /// The data file's folder, held open, and its name there.
    const HeldFolder& Folder() const { return folder; }
    const std::string& Name() const { return name; }
    /// Whether saves replace the data file (not a file of their own beside it, and not nothing).
    bool SavesIntoDataFile() const { return claimed && runFile.empty(); }

    // The start, in this order (see DataFileLoad).
    /// A new run: removes what a killed save left, and takes the data file's state, so that a
    /// change made while the start reads it is seen as a change from outside.
    void BeginStart();
    /// Opens the data file to read it, and holds it open for the backup the first save keeps.
    /// -1 when there is none; `error` then says why a file that is there cannot be read.
    int OpenAtStart(std::string& error);
    /// Remembers `data` as what the data file held when the start read it.
    void RememberRead(StoredData data);
    /// From now on this run saves into a new file `name`.`kind`-<date> beside the data file,
    /// so that notes it could not read are never overwritten with fewer; returns its path.
    std::string SaveBeside(const char* kind);
    /// The first save keeps the backup of an earlier run as it is.
    void LeaveBackupAsItIs() { backupKept = true; }
    /// Keeps the data file as the start read it beside itself, as `name`.`kind`-<date>. Returns
    /// the copy's path, or empty with `error` set.
    std::string KeepStartFile(const char* kind, std::string& error);

    /// Whether the data file on disk is still what this run last read or wrote; when someone
    /// else has changed it since, both versions, and the new one is remembered. A file that
    /// cannot be read whole is kept beside the data file as unreadable-<date> (the next save
    /// replaces it), and `warnings` says so. A file that is gone is no change: the next save
    /// makes it again. `replaceDue` is set when a link stands in its place: a save must
    /// replace it. Nothing while this run does not save into the data file.
    std::optional<OutsideChange> ReadOutsideChange(std::vector<StoreNotice>& warnings,
                                                  bool& replaceDue);

    /// The data file is being written in place by another program that has not finished: the
    /// version in its place now is never read as notes but kept beside it as unreadable-<date>
    /// (where the rest of that program's writes still reach it), and the next save takes its
    /// place.
    void DistrustCurrentVersion() { distrustCurrent = true; }

    /// Rewrites the data file whole with `options` and `notes`, or the file this run saves in
    /// instead; writes nothing, and succeeds, once the file is given up. `warnings` gains what
    /// the user must be told about the file from now on.
    SaveOutcome Write(StoredOptions options, std::vector<StoredNote> notes,
                      std::vector<StoreNotice>& warnings);
    /// Puts `options` and `notes` where they can be kept when a save cannot be made at the
    /// end of the run: a new file beside the data file, or in the user's state folder when the
    /// data folder refuses it. Returns its path, or empty with `error` set.
    std::string KeepElsewhere(const StoredOptions& options, const std::vector<StoredNote>& notes,
                              std::string& error);

    /// The data file as this run last read or wrote it.
    const StoredData& Known() const { return known; }
    /// `notes` as a save writes them, and as they read back.
    std::vector<StoredNote> AsWritten(std::vector<StoredNote> notes) const;

    /// Called between writing a save's file and putting it in place; for tests that bring a
    /// new version in at that moment.
    std::function<void()> beforeSwap;

private:
    enum class Lock
    {
        Held,
        HeldElsewhere,
        Failed,
    };
    /// Finds the data file of `choice` and opens its folder, making the per-user one with
    /// `make`; false with `error` set when the folder cannot be opened.
    bool Locate(const DataFileChoice& choice, bool make, std::string& error);
    FileLock::Result TakeLock(FileLock& taken, std::string& error) const;
    Lock KeepLock(std::string& error);
    bool SaveIntoRunFile(const std::string& bytes, std::string& error);
    SaveOutcome SaveIntoDataFile(StoredData data, const std::string& bytes,
                                 std::vector<StoreNotice>& warnings);
    void TakeDisplaced(const std::string& entry, SaveOutcome& outcome,
                       std::vector<StoreNotice>& warnings);
    StoreNotice KeepUnfinished(int file);
    /// Keeps the data file beside itself as a kept copy of `kind` while it is still `version`;
    /// returns the copy's name, or empty with `error` set.
    std::string KeepVersion(const FileState& version, const char* kind, std::string& error);
    mode_t Mode(const FileState& current) const;

    const std::function<wxString()> defaultFace;
    bool claimed = false;
    bool besideProgram = false;
    /// The user's link to the data file was followed at the claim: its mode is the user's own.
    bool followedLink = false;
    wxString dataFilePath;
    HeldFolder folder;
    std::string name;
    std::unique_ptr<FileLock> lock;

    /// What the data file held as this run last read or wrote it (the notes as read: of a text
    /// too long for a note, its first part), and the state it had then.
    StoredData known;
    FileState knownState;
    /// The data file as the start opened it, for the backup; -1 once kept or when none.
    int startFile = -1;
    bool backupKept = false;
    /// Where this run saves instead of the data file; empty while saves go to the data file.
    std::string runFile;
    bool runFileMade = false;
    bool distrustCurrent = false;
};

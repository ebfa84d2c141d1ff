#pragma once

#include "app/NoteModel.h"
#include "storage/DataFile.h"
#include "storage/DeletedNotes.h"
#include "storage/Snapshots.h"
#include "storage/StoreNotice.h"
#include "storage/SupersededVersions.h"

#include <wx/string.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class ConflictCopies;
class HeldFolder;
struct ConflictCopy;
class DataFileStore;
struct OutsideChange;

/// The notes' side of the data file: reads it into the model at the start, writes the model
/// into it, and merges what another machine wrote there into the model. It works on the
/// model's records alone; the windows follow the model.
class NotesFile
{
public:
    /// What the notes file needs of the application beyond the notes themselves.
    struct Host
    {
        /// The global options as they are now.
        std::function<StoredOptions()> options;
        /// Takes global options read from the file or merged with a change made elsewhere.
        std::function<void(const StoredOptions&)> takeOptions;
        /// Whether a dialog, a note's options popup or a drag holds on to a note, which must
        /// not go meanwhile.
        std::function<bool()> noteInUse;
        /// Whether the program is ending.
        std::function<bool()> isClosing;
        /// Tells the user about the notes file.
        std::function<void(const wxString& message)> warn;
        /// A save of everything is under way: a save that typing waits for has nothing left.
        std::function<void()> cancelAutoSave;
        /// Whether another program is writing the data file in place and has not closed it.
        std::function<bool()> isBeingWritten;
        /// Saves once that program has finished.
        std::function<void()> saveOnceWritten;
    };

    NotesFile(NoteModel& model, DataFileStore& store, Host host);

    /// Reads the data file and puts its notes and options in place. A termination signal
    /// (see CatchTerminationSignals) stops it between two notes and gives the file up.
    void LoadNotes();
    /// Rewrites the data file whole, after taking in what was changed in it elsewhere; false
    /// when the save failed, or waits for another program to finish writing the file.
    bool SaveNotes();
    /// Saves at the end of the run; when that fails, puts the notes where they can be kept and
    /// says where on standard error.
    void SaveNotesAtEnd();
    /// Brings the notes up to changes made to the data file elsewhere by a three-way merge:
    /// nothing written here is lost. True when the notes now hold more than the file.
    bool FollowNotesFile();
    /// A sync engine moved the version of the data file that this run last read or wrote aside
    /// as a conflict copy, to put another machine's version in its place: that version is no
    /// change of ours, and is merged against the last version that came from elsewhere.
    void VersionMovedAside();

    /// How a conflict copy came.
    struct CopyStanding
    {
        /// The engine moved this run's own version aside as it: its notes are this run's, none
        /// of which another machine is known to have deleted, and nobody else takes them in.
        bool own = false;
        /// It has waited long enough for the machine that made it to take it in itself.
        bool waited = false;
    };
    /// Adds the notes of the sync engines' conflict copies `names` that are not among the notes
    /// yet, nor versions replaced or deleted, saves, and takes the copies out of the folder. A
    /// copy holding notes new here that has not `waited` stays as it is; returns those.
    std::vector<std::string>
    TakeConflictCopies(ConflictCopies& copies, const std::vector<std::string>& names,
                       const std::function<CopyStanding(const ConflictCopy&)>& standing);

    /// The versions of notes replaced or deleted, as this run knows them.
    const SupersededVersions& Superseded() const { return superseded; }

    /// Keeps note `id` as it is now among the deleted notes, before it is deleted. False, with
    /// `error` saying why, when it cannot be kept: then it must not be deleted.
    bool KeepDeleted(NoteId id, std::string& error);
    /// The deleted notes kept, in the user's state folder (beside the data file of a portable
    /// copy).
    DeletedNotes& Deleted();

    /// The daily copies that can be read, the latest first; nothing, with `error` saying why,
    /// when their folder cannot be opened.
    std::optional<std::vector<Snapshots::Copy>> ListSnapshots(std::string& error) const;
    /// Adds back the notes of the copy of `date` that are not among the notes now, as notes of
    /// a conflict copy come in, removes nothing, and saves. How many came back; nothing, with
    /// `error` saying why, when there is no such copy or it cannot be read.
    std::optional<std::size_t> RestoreSnapshot(const std::string& date, std::string& error);

private:
    bool ApplyChange(const OutsideChange& change);
    bool KeepAmongDeleted(const std::vector<NoteId>& ids, std::string& error);
    /// Moves each note of `added` (notes from a copy) to just after the note at its place, its
    /// other version, in the notes' order.
    void PutBesideOthers(const std::vector<NoteId>& added);
    /// After a save: the day's copy of the data file, when one is due.
    void TakeSnapshot();
    /// The folder of the daily copies, made when missing.
    std::unique_ptr<HeldFolder> SnapshotFolder(std::string& error) const;
    /// Remembers as replaced here the notes of `file` (the data file as this run last read or
    /// wrote it) that the user has changed or deleted since.
    void RecordOwnChanges(const std::vector<StoredNote>& file, const std::vector<StoredNote>& ours);
    void WarnAll(const std::vector<StoreNotice>& notices);

    NoteModel& model;
    DataFileStore& store;
    Host host;
    /// A failed save was reported and no save has succeeded since.
    bool failureReported = false;
    SupersededVersions superseded;
    DeletedNotes deleted;
    Snapshots snapshots;
    /// The next outside change is another machine's version put in place of ours.
    bool besideOurs = false;
    /// The notes of the last version of the file that this run had in common with other
    /// machines: the one the start read, or the last that came from elsewhere.
    std::vector<StoredNote> common;
};

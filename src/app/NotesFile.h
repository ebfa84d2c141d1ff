#pragma once

#include "app/NoteModel.h"
#include "storage/DataFile.h"

#include <wx/string.h>

#include <string>
#include <vector>

class ConflictCopies;
class DataFileStore;
class NotesFileWatch;
struct OutsideChange;

/// What the notes file needs of the application beyond the notes themselves.
class NotesFileHost
{
public:
    virtual ~NotesFileHost() = default;

    /// The global options as they are now.
    virtual StoredOptions Options() const = 0;
    /// Takes global options read from the file or merged with a change made elsewhere.
    virtual void TakeOptions(const StoredOptions& options) = 0;
    /// Whether a dialog, a note's options popup or a drag holds on to a note, which must not go
    /// meanwhile.
    virtual bool NoteInUse() const = 0;
    /// Whether the program is ending.
    virtual bool IsClosing() const = 0;
    /// Tells the user `message` about the notes file.
    virtual void Warn(const wxString& message) = 0;
    /// A save of everything is under way: a save that typing waits for has nothing left to do.
    virtual void CancelAutoSave() = 0;
    /// The watch on the data file's folder, while there is one.
    virtual NotesFileWatch* FileWatch() const = 0;
};

/// The notes' side of the data file: reads it into the model at the start, writes the model
/// into it, and merges what another machine wrote there into the model. It works on the
/// model's records alone; the windows follow the model.
class NotesFile
{
public:
    NotesFile(NoteModel& model, DataFileStore& store, NotesFileHost& host);

    /// Reads the data file and puts its notes and options in place. A termination signal
    /// (see CatchTerminationSignals) stops it between two notes and gives the file up.
    void Load();
    /// Rewrites the data file whole, after taking in what was changed in it elsewhere; false
    /// when the save failed, or waits for another program to finish writing the file.
    bool Save();
    /// Saves at the end of the run; when that fails, puts the notes where they can be kept and
    /// says where on standard error.
    void SaveAtEnd();
    /// Brings the notes up to changes made to the data file elsewhere by a three-way merge:
    /// nothing written here is lost. True when the notes now hold more than the file.
    bool Follow();
    /// Adds the notes of the sync engines' conflict copies `names` that are not among the notes
    /// yet, saves, and takes the copies out of the folder.
    void TakeConflictCopies(ConflictCopies& copies, const std::vector<std::string>& names);

private:
    bool ApplyChange(const OutsideChange& change);
    void WarnAll(const std::vector<wxString>& messages);

    NoteModel& model;
    DataFileStore& store;
    NotesFileHost& host;
    /// A failed save was reported and no save has succeeded since.
    bool failureReported = false;
};

// The application's one notes file, by the design's names.
void LoadNotes();
bool SaveNotes();
void SaveNotesAtEnd();
bool FollowNotesFile();
void TakeConflictCopies(ConflictCopies& copies, const std::vector<std::string>& names);

#include "app/NotesFileWatch.h"

#include "app/NotesFile.h"
#include "storage/ConflictCopies.h"
#include "storage/DataFileStore.h"
#include "storage/KeptCopies.h"

#include <algorithm>

namespace
{
// Conflict copies read in one turn of the event loop.
constexpr size_t copiesPerTurn = 64;
} // namespace

NotesFileWatch::NotesFileWatch(NotesFile& file, DataFileStore& store, int writerWaitMs)
    : file(file), store(store), dataName(store.Name()),
      conflictCopies(std::make_unique<ConflictCopies>(store.Folder(), store.Name())),
      writerWaitMs(writerWaitMs)
{
    writerWait.Bind(wxEVT_TIMER, &NotesFileWatch::OnWaitOver, this);
    watch = std::make_unique<FolderWatch>(
        store.Folder().Descriptor(),
        [this](const std::vector<FolderChange>& changes) { OnChanges(changes); });
    // What came while the start read the file, and the copies that were there before the watch.
    OnChanges({{dataName, FolderChange::Kind::Arrived}, {std::string(), FolderChange::Kind::Overflow}});
}

NotesFileWatch::~NotesFileWatch() = default;

void NotesFileWatch::SaveOnceWritten()
{
    saveWaiting = true;
}

bool NotesFileWatch::IsBeingWritten() const
{
    return beingWritten;
}

void NotesFileWatch::OnChanges(const std::vector<FolderChange>& changes)
{
    using Kind = FolderChange::Kind;
    bool dataChanged = false;
    for (const FolderChange& change : changes)
    {
        if (change.kind == Kind::Overflow)
        {
            // The kernel lost track: the file and every copy are looked at again (a copy
            // judged before is not read again).
            dataChanged = true;
            for (const std::string& name : conflictCopies->Present())
                copiesDue.push_back(name);
        }
        else if (change.name == dataName)
        {
            // Written in place: the writer is told to be done by its close alone, never by a
            // pause, which may fall between two notes. A link or a folder made there is whole.
            const bool writing =
                change.kind == Kind::Writing ||
                (change.kind == Kind::Created &&
                 store.Folder().StateOf(dataName).regular);
            if (writing)
            {
                beingWritten = true;
                writerWait.StartOnce(writerWaitMs);
            }
            else
            {
                beingWritten = false;
                writerWait.Stop();
            }
            // A save of this run's own arrives from its save file: it is the notes on the
            // screen already, and is not looked at again (a version it swapped out is taken
            // in by the save itself). A file gone holds nothing to take in; the next save
            // brings it back.
            const bool ownSave =
                change.kind == Kind::Arrived && IsSaveFile(change.from, dataName);
            dataChanged = dataChanged || (!writing && !ownSave && change.kind != Kind::Gone);
        }
        // The save's own files are never read; a copy is taken once it is whole.
        else if (!IsSaveFile(change.name, dataName) &&
                 (change.kind == Kind::Written || change.kind == Kind::Arrived) &&
                 IsConflictCopyName(change.name, dataName))
            copiesDue.push_back(change.name);
    }
    if (dataChanged && !beingWritten)
    {
        if (file.FollowNotesFile() || saveWaiting)
        {
            saveWaiting = false;
            file.SaveNotes();
        }
    }
    if (!copiesDue.empty() && !copiesScheduled)
    {
        copiesScheduled = true;
        CallAfter([this] { TakeNextCopies(); });
    }
}

void NotesFileWatch::TakeNextCopies()
{
    copiesScheduled = false;
    // A conflict copy told of while the data file is being replaced waits for it.
    if (beingWritten || !store.Folder().StateOf(dataName).exists)
        return;
    std::sort(copiesDue.begin(), copiesDue.end());
    copiesDue.erase(std::unique(copiesDue.begin(), copiesDue.end()), copiesDue.end());
    const size_t count = std::min(copiesDue.size(), copiesPerTurn);
    const std::vector<std::string> now(copiesDue.begin(), copiesDue.begin() + count);
    copiesDue.erase(copiesDue.begin(), copiesDue.begin() + count);
    file.TakeConflictCopies(*conflictCopies, now);
    if (!copiesDue.empty())
    {
        copiesScheduled = true;
        CallAfter([this] { TakeNextCopies(); });
    }
}

void NotesFileWatch::OnWaitOver(wxTimerEvent&)
{
    // Written and left open without a word for long enough: the notes are not held back any
    // longer. What that program wrote is kept beside the data file, never read as notes, since
    // its pause may fall between two notes.
    beingWritten = false;
    store.DistrustCurrentVersion();
    saveWaiting = false;
    file.SaveNotes();
}

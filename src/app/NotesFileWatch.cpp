#include "app/NotesFileWatch.h"

#include "app/NotesFile.h"
#include "storage/ConflictCopies.h"
#include "storage/DataFileStore.h"
#include "storage/KeptCopies.h"

#include <algorithm>
#include <ctime>

namespace
{
// Conflict copies read in one turn of the event loop.
constexpr size_t copiesPerTurn = 64;
} // namespace

NotesFileWatch::NotesFileWatch(NotesFile& file, DataFileStore& store, const Delays& delays)
    : file(file), store(store), dataName(store.Name()),
      conflictCopies(std::make_unique<ConflictCopies>(store.Folder(), store.Name())),
      copySettleMs(delays.copySettleMs), foreignCopyWaitMs(delays.foreignCopyWaitMs),
      writerWaitMs(delays.writerWaitMs)
{
    writerWait.Bind(wxEVT_TIMER, &NotesFileWatch::OnWaitOver, this);
    copyWait.Bind(wxEVT_TIMER, [this](wxTimerEvent&) { TakeNextCopies(); });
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
                CopyChanged(name, false);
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
                 (change.kind == Kind::Written || change.kind == Kind::Arrived ||
                  change.kind == Kind::Writing) &&
                 IsConflictCopyName(change.name, dataName))
        {
            // The data file itself renamed to a conflict copy's name: the engine moved our
            // version aside, and what comes in its place is another machine's.
            const bool movedAside = change.kind == Kind::Arrived && change.from == dataName;
            if (movedAside)
                file.VersionMovedAside();
            CopyChanged(change.name, movedAside);
        }
    }
    if (dataChanged && !beingWritten)
    {
        if (file.FollowNotesFile() || saveWaiting)
        {
            saveWaiting = false;
            file.SaveNotes();
        }
    }
    if (!copiesDue.empty() && !copiesScheduled && !copyWait.IsRunning())
        copyWait.StartOnce(copySettleMs);
}

void NotesFileWatch::CopyChanged(const std::string& name, bool own)
{
    const auto now = std::chrono::steady_clock::now();
    CopySeen& seen = copiesDue.try_emplace(name, CopySeen{FileState(), now, now, own}).first->second;
    seen.own = seen.own || own;
    // Looked at again once a moment has passed with no change.
    seen.state = store.Folder().StateOf(name);
    seen.since = now;
}

void NotesFileWatch::TakeNextCopies()
{
    copiesScheduled = false;
    // A conflict copy told of while the data file is being replaced waits for it.
    if (beingWritten || !store.Folder().StateOf(dataName).exists)
    {
        if (!copiesDue.empty())
            copyWait.StartOnce(copySettleMs);
        return;
    }
    using Clock = std::chrono::steady_clock;
    const auto now = Clock::now();
    const auto settle = std::chrono::milliseconds(copySettleMs);
    const auto foreignWait = std::chrono::milliseconds(foreignCopyWaitMs);
    std::vector<std::string> ready;
    auto next = Clock::time_point::max();
    for (auto at = copiesDue.begin(); at != copiesDue.end();)
    {
        CopySeen& seen = at->second;
        const FileState state = store.Folder().StateOf(at->first);
        if (!state.exists)
        {
            at = copiesDue.erase(at);
            continue;
        }
        if (state != seen.state)
        {
            seen.state = state;
            seen.since = now;
        }
        if (now - seen.since >= settle && ready.size() < copiesPerTurn)
            ready.push_back(at->first);
        else
            next = std::min(next, seen.since + settle);
        ++at;
    }
    const std::time_t wallNow = std::time(nullptr);
    std::map<std::string, Clock::duration> waitLeft;
    const std::vector<std::string> waiting = file.TakeConflictCopies(
        *conflictCopies, ready,
        [&](const ConflictCopy& copy)
        {
            const CopySeen& seen = copiesDue.at(copy.name);
            // Its age by its time (the engine gives it the time of the version it holds), or
            // since this run first heard of it, where that is longer (a clock behind ours).
            const Clock::duration age = std::max<Clock::duration>(
                std::chrono::seconds(std::max<std::time_t>(0, wallNow - copy.state.modified.tv_sec)),
                now - seen.first);
            waitLeft[copy.name] = foreignWait - age;
            return NotesFile::CopyStanding{seen.own, age >= foreignWait};
        });
    for (const std::string& name : ready)
        if (std::find(waiting.begin(), waiting.end(), name) == waiting.end())
            copiesDue.erase(name);
        else
            next = std::min(next, now + waitLeft[name]);
    // The rest of a flood comes in the next turn of the event loop.
    if (ready.size() == copiesPerTurn)
    {
        copiesScheduled = true;
        CallAfter([this] { TakeNextCopies(); });
    }
    else if (next != Clock::time_point::max())
        copyWait.StartOnce(static_cast<int>(std::max<long long>(
            10, std::chrono::duration_cast<std::chrono::milliseconds>(next - now).count())));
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

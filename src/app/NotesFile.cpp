#include "app/NotesFile.h"

#include "app/StoreWords.h"
#include "platform/HeldFolder.h"
#include "platform/TerminationSignals.h"
#include "platform/XdgPaths.h"
#include "storage/ConflictCopies.h"
#include "storage/DataFileLoad.h"
#include "storage/DataFileStore.h"
#include "storage/NoteMerge.h"

#include <wx/filename.h>

#include <algorithm>
#include <cstdio>
#include <unistd.h>

namespace
{
// A save that meets a new version of the file takes it in and saves again; a file changed
// faster than this for every save is not saved over in that round.
constexpr int largestSaveRounds = 10;

/// Each option as the side that changed it has it; theirs when there is no base to tell by.
StoredOptions MergeOptions(const std::optional<StoredOptions>& base, const StoredOptions& ours,
                           const StoredOptions& theirs)
{
    if (!base)
        return theirs;
    StoredOptions merged = theirs;
    if (ours.hideAll != base->hideAll)
        merged.hideAll = ours.hideAll;
    if (!(ours.defaultFont == base->defaultFont))
        merged.defaultFont = ours.defaultFont;
    if (ours.defaultTextColour != base->defaultTextColour)
        merged.defaultTextColour = ours.defaultTextColour;
    return merged;
}

/// `order` with each note that came from elsewhere (`arrived`) moved to just after the note
/// that stands at its place, its other version, so that the lists of notes show the two
/// together.
std::vector<NoteId> VersionsTogether(const std::vector<NoteId>& order,
                                     const std::vector<bool>& arrived,
                                     const std::vector<NoteRect>& places)
{
    std::vector<std::size_t> indices;
    for (std::size_t i = 0; i < order.size(); ++i)
        if (!arrived[i])
            indices.push_back(i);
    for (std::size_t i = 0; i < order.size(); ++i)
    {
        if (!arrived[i])
            continue;
        const auto other =
            std::find_if(indices.begin(), indices.end(), [&](std::size_t at)
                         { return places[at].x == places[i].x && places[at].y == places[i].y; });
        indices.insert(other == indices.end() ? indices.end() : other + 1, i);
    }
    std::vector<NoteId> together;
    for (const std::size_t i : indices)
        together.push_back(order[i]);
    return together;
}

bool SameNotesInAnyOrder(const std::vector<MergedNote>& merged,
                         const std::vector<StoredNote>& notes)
{
    if (merged.size() != notes.size())
        return false;
    std::vector<bool> paired(notes.size(), false);
    for (const MergedNote& note : merged)
    {
        std::size_t k = 0;
        while (k < notes.size() && (paired[k] || !SameNote(note.note, notes[k])))
            ++k;
        if (k == notes.size())
            return false;
        paired[k] = true;
    }
    return true;
}
} // namespace

NotesFile::NotesFile(NoteModel& model, DataFileStore& store, Host host)
    : model(model), store(store), host(std::move(host))
{
}

void NotesFile::WarnAll(const std::vector<StoreNotice>& notices)
{
    for (const StoreNotice& notice : notices)
        host.warn(Worded(notice));
}

void NotesFile::LoadNotes()
{
    failureReported = false;
    if (!store.IsClaimed())
    {
        StoreNotice problem{};
        if (!store.Claim(ChooseDataFile(ExecutablePath()), problem))
            std::fprintf(stderr, "norvale: %s\n", Worded(problem).utf8_str().data());
    }
    // The record of replaced versions belongs to this machine: never in the data folder, which
    // may be synced. A portable copy puts nothing in the home, and keeps it for the run alone.
    if (store.IsClaimed() && !store.IsBesideProgram())
    {
        std::string error;
        if (std::unique_ptr<HeldFolder> state = OpenUserStateFolder(error))
            superseded.KeepIn(std::move(state), "superseded-versions");
    }
    DataFileLoad file(store);
    if (const std::optional<StoredOptions> options = file.Options())
        host.takeOptions(*options);
    StoredNote stored;
    while (file.Next(stored))
    {
        // Ended during the start: nothing was changed, so the file stays as it is.
        if (TerminationRequested())
        {
            store.Abandon();
            return;
        }
        model.Add(stored, NoteOrigin::Read);
    }
    WarnAll(file.Finish());
    common = store.Known().notes;
}

bool NotesFile::ApplyChange(const OutsideChange& change)
{
    const StoredOptions options =
        MergeOptions(change.base.options, host.options(), *change.theirs.options);
    host.takeOptions(options);

    const std::vector<StoredNote> ours = model.StoredNotes();
    std::vector<NoteId> ids;
    for (const NoteRecord& note : model.Notes())
        ids.push_back(note.id);
    std::optional<std::size_t> typing;
    if (const std::optional<NoteId> id = model.Typing())
        typing = static_cast<std::size_t>(std::find(ids.begin(), ids.end(), *id) - ids.begin());
    RecordOwnChanges(change.base.notes, ours);
    const auto stale = [this](const StoredNote& note) { return superseded.Holds(note); };
    // Another machine's version put in place of ours knows nothing of our last one, only of
    // what came from there before: what it lacks of ours since was never deleted there.
    // A version that shares no note with that either (a machine that joins with notes of its
    // own) knows nothing of ours at all: every note of both stays.
    const std::vector<StoredNote> none;
    const auto shared = [&](const std::vector<StoredNote>& notes)
    {
        return std::any_of(notes.begin(), notes.end(), [&](const StoredNote& note)
                           { return std::any_of(change.theirs.notes.begin(),
                                                change.theirs.notes.end(),
                                                [&](const StoredNote& there)
                                                { return SameNote(note, there); }); });
    };
    const std::vector<StoredNote>& base =
        !besideOurs ? change.base.notes : shared(common) ? common : none;
    besideOurs = false;
    const std::vector<MergedNote> merged =
        MergeNotes(base, ours, change.theirs.notes, typing, stale);
    // What the other machine replaced, and what it deleted.
    std::vector<StoredNote> mergedNotes;
    std::vector<StoredNote> replaced;
    for (const MergedNote& note : merged)
    {
        mergedNotes.push_back(note.note);
        if (note.ours && !SameNote(ours[*note.ours], note.note))
            replaced.push_back(ours[*note.ours]);
    }
    // Ours as it was saved, which our own conflict copy may hold.
    replaced = store.AsWritten(std::move(replaced));
    std::vector<const StoredNote*> replacedThere;
    for (const StoredNote& note : replaced)
        replacedThere.push_back(&note);
    superseded.Record(replacedThere, SupersededVersions::By::Replaced);
    std::vector<const StoredNote*> deletedThere;
    for (const StoredNote* gone : NotesNotIn(base, store.AsWritten(std::move(mergedNotes))))
        if (std::none_of(replaced.begin(), replaced.end(),
                         [&](const StoredNote& note) { return SameNote(note, *gone); }))
            deletedThere.push_back(gone);
    superseded.Record(deletedThere, SupersededVersions::By::Elsewhere);
    common = change.theirs.notes;

    std::vector<bool> stays(ids.size(), false);
    std::vector<NoteId> after;
    std::vector<bool> arrived;
    std::vector<NoteRect> places;
    for (const MergedNote& note : merged)
    {
        if (note.ours)
        {
            stays[*note.ours] = true;
            model.Change(ids[*note.ours], note.note, everyNoteValue);
            after.push_back(ids[*note.ours]);
        }
        else
            after.push_back(model.Add(note.note, NoteOrigin::Arrived));
        arrived.push_back(!note.ours);
        places.push_back(note.note.rect);
    }
    after = VersionsTogether(after, arrived, places);
    // A note deleted elsewhere stays while a dialog or popup of ours holds it.
    const bool inUse = host.noteInUse();
    std::vector<NoteId> gone;
    for (std::size_t i = 0; i < ids.size(); ++i)
    {
        if (stays[i])
            continue;
        if (inUse)
            after.push_back(ids[i]);
        else
            gone.push_back(ids[i]);
    }
    // Kept among the deleted notes first, as a deletion here is: one that cannot be kept stays.
    std::string error;
    if (!gone.empty() && !KeepAmongDeleted(gone, error))
    {
        host.warn(wxString::Format("Notes deleted on another machine stay here: Norvale could "
                                   "not keep them among its deleted notes (%s).",
                                   wxString::FromUTF8(error)));
        after.insert(after.end(), gone.begin(), gone.end());
        gone.clear();
    }
    for (const NoteId id : gone)
        model.Remove(id);
    model.Reorder(after);

    // Nor is a note deleted elsewhere that stays only for the caret in it, or for a dialog
    // (kept above): it goes back to the other machines once the user changes it, and before
    // that they would drop it again as a version they deleted, for ever. The order of the
    // notes alone is no reason either: two machines that each saved their own order would
    // send the file back and forth for ever.
    std::vector<MergedNote> toSave;
    for (const MergedNote& note : merged)
    {
        const bool keptForCaret =
            note.ours && typing && *note.ours == *typing &&
            std::any_of(base.begin(), base.end(), [&](const StoredNote& was)
                        { return SameNote(was, note.note); }) &&
            std::none_of(change.theirs.notes.begin(), change.theirs.notes.end(),
                         [&](const StoredNote& there) { return SameNote(there, note.note); });
        if (!keptForCaret)
            toSave.push_back(note);
    }
    return !SameOptions(options, *change.theirs.options) ||
           !SameNotesInAnyOrder(toSave, change.theirs.notes);
}

bool NotesFile::FollowNotesFile()
{
    bool saveDue = false;
    std::vector<StoreNotice> warnings;
    // Again and again: a further change may have come while the last one was applied.
    while (const std::optional<OutsideChange> change = store.ReadOutsideChange(warnings, saveDue))
        saveDue = ApplyChange(*change) || saveDue;
    WarnAll(warnings);
    return saveDue;
}

bool NotesFile::KeepDeleted(NoteId id, std::string& error)
{
    return KeepAmongDeleted({id}, error);
}

void NotesFile::TakeSnapshot()
{
    if (!snapshots.Due())
        return;
    std::string error;
    std::unique_ptr<HeldFolder> folder = SnapshotFolder(error);
    const int file = folder ? store.OpenDataFile(error) : -1;
    if (file < 0)
        return;
    snapshots.AfterSave(*folder, file);
    close(file);
}

std::unique_ptr<HeldFolder> NotesFile::SnapshotFolder(std::string& error) const
{
    return OpenOwnFolder(
        wxString::FromUTF8(Snapshots::FolderPath(
            store.IsBesideProgram(), wxFileName(store.DataFilePath()).GetPath().utf8_string(),
            (XdgStateHome() + "/norvale").utf8_string())),
        error);
}

void NotesFile::PutBesideOthers(const std::vector<NoteId>& added)
{
    std::vector<NoteId> order;
    std::vector<bool> arrived;
    std::vector<NoteRect> places;
    for (const NoteRecord& note : model.Notes())
    {
        order.push_back(note.id);
        arrived.push_back(std::find(added.begin(), added.end(), note.id) != added.end());
        // Where it stood in the copy, before its window stepped aside.
        places.push_back(note.values.rect);
    }
    model.Reorder(VersionsTogether(order, arrived, places));
}

std::optional<std::vector<Snapshots::Copy>> NotesFile::ListSnapshots(std::string& error) const
{
    const std::unique_ptr<HeldFolder> folder = SnapshotFolder(error);
    if (!folder)
        return std::nullopt;
    return Snapshots::ReadAll(*folder);
}

std::optional<std::size_t> NotesFile::RestoreSnapshot(const std::string& date, std::string& error)
{
    const std::unique_ptr<HeldFolder> folder = SnapshotFolder(error);
    if (!folder)
        return std::nullopt;
    const std::optional<std::vector<StoredNote>> copy = Snapshots::Read(*folder, date, error);
    if (!copy)
        return std::nullopt;
    // Against the notes as they are, with what came from elsewhere meanwhile.
    FollowNotesFile();
    std::vector<NoteId> added;
    for (StoredNote note : Snapshots::Missing(*copy, store.AsWritten(model.StoredNotes())))
    {
        // It comes back to be seen, even where it had been put away by itself.
        note.hiddenAlone = false;
        added.push_back(model.Add(note, NoteOrigin::Restored));
    }
    if (added.empty())
        return 0;
    PutBesideOthers(added);
    SaveNotes();
    return added.size();
}

DeletedNotes& NotesFile::Deleted()
{
    // Looked for when needed, never at the start, and again each time: the folder may have
    // been made or mended since. A portable copy keeps them beside its data file, as it puts
    // nothing in the home.
    std::string error;
    std::unique_ptr<HeldFolder> folder =
        store.IsBesideProgram() ? store.HoldDataFolder(error) : OpenUserStateFolder(error);
    deleted.KeepIn(
        std::move(folder),
        store.IsBesideProgram() ? DeletedNotes::portableFileName : DeletedNotes::fileName, error);
    return deleted;
}

bool NotesFile::KeepAmongDeleted(const std::vector<NoteId>& ids, std::string& error)
{
    // A run that saves nothing (another Norvale has the notes) deletes nothing of the file.
    if (!store.IsClaimed())
        return true;
    std::vector<StoredNote> notes;
    for (const NoteId id : ids)
        if (const NoteRecord* record = model.Find(id))
        {
            notes.push_back(record->values);
            notes.back().text = model.Text(id);
        }
    return Deleted().Keep(notes, error);
}

void NotesFile::RecordOwnChanges(const std::vector<StoredNote>& file,
                                 const std::vector<StoredNote>& ours)
{
    superseded.Record(NotesNotIn(file, store.AsWritten(ours)), SupersededVersions::By::Here);
}

void NotesFile::VersionMovedAside()
{
    besideOurs = true;
}

std::vector<std::string>
NotesFile::TakeConflictCopies(ConflictCopies& conflictCopies, const std::vector<std::string>& names,
                              const std::function<CopyStanding(const ConflictCopy&)>& standing)
{
    std::vector<ConflictCopy> copies = conflictCopies.Read(names);
    if (copies.empty())
        return {};
    FollowNotesFile();
    std::vector<StoredNote> notes = store.AsWritten(model.StoredNotes());
    RecordOwnChanges(store.Known().notes, notes);
    std::vector<std::string> waiting;
    std::vector<ConflictCopy> taken;
    std::vector<NoteId> added;
    for (ConflictCopy& copy : copies)
    {
        const CopyStanding stands = standing(copy);
        std::vector<const StoredNote*> fresh;
        for (const StoredNote& stored : copy.content.notes)
        {
            // A note that is there already, wherever it stands (one taken from an earlier copy
            // stands beside its other version, and every copy of the same change holds it), or
            // a version replaced or deleted since.
            const bool present =
                std::any_of(notes.begin(), notes.end(), [&](const StoredNote& note)
                            { return SameNoteElsewhere(note, stored); }) ||
                std::any_of(fresh.begin(), fresh.end(), [&](const StoredNote* note)
                            { return SameNoteElsewhere(*note, stored); });
            // A merge of a version put in place of ours cannot tell a note deleted there from
            // one never seen there: a note our own copy holds comes back unless it was
            // replaced or deleted since.
            if (!present && !superseded.Holds(stored, !stands.own))
                fresh.push_back(&stored);
        }
        if (!fresh.empty() && !stands.own && !stands.waited)
        {
            waiting.push_back(copy.name);
            continue;
        }
        for (const StoredNote* stored : fresh)
        {
            notes.push_back(*stored);
            added.push_back(model.Add(*stored, NoteOrigin::Arrived));
        }
        taken.push_back(std::move(copy));
    }
    if (!added.empty())
        PutBesideOthers(added);
    // The copies go only once their notes are safe in the data file.
    if (taken.empty() || !SaveNotes())
        return waiting;
    for (const ConflictCopy& copy : taken)
    {
        const std::string kept = conflictCopies.Settle(copy);
        if (copy.cut)
            host.warn(wxString::Format(
                "A conflict copy of your notes file, %s, holds a note with more text than a "
                "note can show, or more notes than Norvale shows; Norvale took in the first "
                "part. %s",
                wxString::FromUTF8(copy.name),
                kept.empty() ? wxString("The copy stays where it was.")
                             : wxString::Format("The copy is kept whole as %s.",
                                                wxString::FromUTF8(kept))));
    }
    return waiting;
}

bool NotesFile::SaveNotes()
{
    // This save writes every change, so a pending save after typing has nothing left to do.
    host.cancelAutoSave();
    // A file another program is writing in place is taken in once it is written whole; the
    // save waits for that, so that it neither reads half of it nor writes under it.
    if (host.isBeingWritten())
    {
        if (!host.isClosing())
        {
            host.saveOnceWritten();
            return false;
        }
        // At the end there is no waiting: what that program wrote so far is kept as it is.
        store.DistrustCurrentVersion();
    }
    std::string error;
    bool saved = false;
    for (int round = 0; round < largestSaveRounds; ++round)
    {
        // What another machine wrote meanwhile comes into the notes first, so that the save
        // overwrites none of it.
        FollowNotesFile();
        std::vector<StoreNotice> warnings;
        SaveOutcome outcome = store.Write(host.options(), model.StoredNotes(), warnings);
        WarnAll(warnings);
        saved = outcome.saved;
        error = outcome.error;
        // Since the file was last read or written, only the user changed the notes.
        if (saved)
        {
            std::vector<const StoredNote*> replaced;
            for (const StoredNote& note : outcome.replaced)
                replaced.push_back(&note);
            superseded.Record(replaced, SupersededVersions::By::Here);
        }
        // A version that came while the save was written was swapped out, not lost: it is
        // merged in, and the merge saved.
        if (outcome.displaced)
            ApplyChange(*outcome.displaced);
        else if (!outcome.again)
            break;
    }
    if (saved)
    {
        model.Saved();
        failureReported = false;
        TakeSnapshot();
        return true;
    }
    // Once, until a save succeeds again: a warning per keystroke would bury the user.
    if (!failureReported)
    {
        failureReported = true;
        host.warn(wxString::Format(
            "Norvale could not save your notes in %s (%s). Changes made now may be lost.",
            store.DataFilePath(), wxString::FromUTF8(error)));
    }
    return false;
}

void NotesFile::SaveNotesAtEnd()
{
    if (SaveNotes())
        return;
    // Nobody answers a box at the end of a session: the notes go where they can be kept, and
    // standard error says where.
    std::string error;
    const std::string kept =
        store.IsClaimed() ? store.KeepElsewhere(host.options(), model.StoredNotes(), error)
                          : std::string();
    if (!kept.empty())
        std::fprintf(stderr, "norvale: your notes are kept in %s.\n", kept.c_str());
    else if (store.IsClaimed())
        std::fprintf(stderr, "norvale: your notes could not be kept anywhere (%s).\n",
                     error.c_str());
}

#include "app/NotesFile.h"

#include "app/AutoSave.h"
#include "app/MainApp.h"
#include "note/FreePlace.h"
#include "note/Note.h"
#include "note/NoteGeometry.h"
#include "note/WithinReach.h"
#include "options/NoteMenu.h"
#include "platform/Monitors.h"
#include "platform/TerminationSignals.h"
#include "app/NotesFileWatch.h"
#include "storage/ConflictCopies.h"
#include "storage/DataFileLoad.h"
#include "storage/DataFileStore.h"
#include "storage/NoteMerge.h"
#include "storage/ValueCodecs.h"

#include <wx/cmndata.h>
#include <wx/display.h>

#include <algorithm>
#include <cstdio>

namespace
{
// A largest side that keeps the window's drawing surface in tens of megabytes: a note of
// 32767 x 32767 takes GTK a minute and gigabytes.
constexpr int largestNoteSide = 4096;

// A failed save was reported and no save has succeeded since.
bool failureReported = false;

// A save that meets a new version of the file takes it in and saves again; a file changed
// faster than this for every save is not saved over in that round.
constexpr int largestSaveRounds = 10;

void WarnAll(const std::vector<wxString>& messages)
{
    for (const wxString& message : messages)
        wxGetApp().Warn(message);
}

void ReportSaveFailure(const std::string& error)
{
    wxGetApp().Warn(wxString::Format(
        "Norvale could not save your notes in %s (%s). Changes made now may be lost.",
        wxGetApp().store->DataFilePath(), wxString::FromUTF8(error)));
}

StoredNote DescribeNote(const Note& note)
{
    StoredNote stored;
    const wxPoint position = note.GetPlace();
    const wxSize size = note.GetSize();
    stored.rect = NoteRect{position.x, position.y, size.x, size.y};
    stored.noteColour = note.GetNoteColour();
    stored.titleColour = note.GetTitleColour();
    stored.onTop = note.GetOnTop();
    stored.wordWrap = note.GetWordWrap();
    const wxFontData fontData = note.GetFontData();
    stored.font = DescribeFont(fontData.GetInitialFont());
    stored.textColour = fontData.GetColour();
    stored.text = note.GetText();
    return stored;
}

void ApplyOptions(const std::optional<StoredOptions>& options)
{
    MainApp& app = wxGetApp();
    if (!options)
        return;
    app.hideAll = options->hideAll;
    app.defaultFont = FontFromDescription(options->defaultFont);
    app.defaultTextColour = options->defaultTextColour;
}

/// Where a stored note stands: a note saved on a monitor that is gone comes back where the user
/// can take hold of it.
wxRect PlaceOf(const StoredNote& stored, const std::vector<MonitorArea>& monitors)
{
    const NoteRect& rect = stored.rect;
    return WithinReach(wxRect(rect.x, rect.y,
                              std::clamp(rect.width, smallestNoteWidth, largestNoteSide),
                              std::clamp(rect.height, smallestNoteHeight, largestNoteSide)),
                       monitors);
}

wxFontData FontDataOf(const StoredNote& stored)
{
    wxFontData fontData;
    fontData.SetChosenFont(FontFromDescription(stored.font));
    fontData.SetColour(stored.textColour);
    return fontData;
}

/// A hidden note built from `stored`, in the application's list.
Note* BuildNote(const StoredNote& stored, const std::vector<MonitorArea>& monitors)
{
    Note* note = new Note();
    wxGetApp().AddNote(note);
    const wxRect place = PlaceOf(stored, monitors);
    note->SetSize(place.x, place.y, place.width, place.height, wxSIZE_AUTO);
    note->SetColours(stored.noteColour, stored.titleColour);
    note->SetOnTop(stored.onTop);
    note->SetWordWrap(stored.wordWrap);
    note->SetFontData(FontDataOf(stored));
    note->SetText(wxString::FromUTF8(stored.text));
    return note;
}

/// Shows a note that came from elsewhere without taking the keyboard from the note in use, and
/// beside a note that stands at its place (its other version) rather than over it.
void ShowArrived(Note& note)
{
    std::vector<wxRect> others;
    std::optional<wxRect> version;
    for (const Note* other : wxGetApp().notes)
        if (other != &note)
        {
            others.emplace_back(other->GetPlace(), other->GetSize());
            if (others.back().GetTopLeft() == note.GetPlace())
                version = others.back();
        }
    if (version)
        note.Move(BesidePlace(*version, note.GetSize(), others, wxDisplay(&note).GetClientArea()));
    if (!wxGetApp().hideAll)
        note.ShowWithoutActivating();
}

/// Brings a note's window from `was` to `now`, touching only what differs, so that a note
/// whose text stays keeps its caret, selection, scroll position and undo history.
void UpdateNote(Note& note, const StoredNote& was, const StoredNote& now,
                const std::vector<MonitorArea>& monitors)
{
    if (!(now.rect == was.rect))
        note.SetSize(PlaceOf(now, monitors));
    if (now.noteColour != was.noteColour || now.titleColour != was.titleColour)
    {
        note.SetColours(now.noteColour, now.titleColour);
        note.Refresh();
    }
    if (now.onTop != was.onTop)
        note.SetOnTop(now.onTop);
    if (now.wordWrap != was.wordWrap)
        note.SetWordWrap(now.wordWrap);
    if (!(now.font == was.font) || now.textColour != was.textColour)
        note.ShowFontData(FontDataOf(now));
    if (now.text != was.text)
        note.ShowText(wxString::FromUTF8(now.text));
}

StoredOptions DescribeOptions()
{
    const MainApp& app = wxGetApp();
    StoredOptions options;
    options.hideAll = app.hideAll;
    options.defaultFont = DescribeFont(app.defaultFont);
    options.defaultTextColour = app.defaultTextColour;
    return options;
}

std::vector<StoredNote> DescribeNotes()
{
    std::vector<StoredNote> notes;
    for (const Note* note : wxGetApp().notes)
        notes.push_back(DescribeNote(*note));
    return notes;
}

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

/// The index of the note the user is typing into: the active one, if one is.
std::optional<std::size_t> NoteWithCaret()
{
    const std::vector<Note*>& notes = wxGetApp().notes;
    for (std::size_t i = 0; i < notes.size(); ++i)
        if (notes[i]->IsActive())
            return i;
    return std::nullopt;
}

/// Whether a dialog or a note's options popup is open, or the pointer is held for a drag: their
/// handlers hold on to a note, which must not go meanwhile.
bool NoteInUse()
{
    if (wxGetApp().IsModalDialogOpen() || wxWindow::GetCapture() != nullptr)
        return true;
    return std::any_of(wxTopLevelWindows.begin(), wxTopLevelWindows.end(),
                       [](const wxWindow* window)
                       { return dynamic_cast<const NoteMenu*>(window) != nullptr; });
}

/// Brings the options and notes up to the merge of `change` with the notes on the screen.
/// True when the merge holds more than the file on disk.
bool ApplyChange(const OutsideChange& change)
{
    MainApp& app = wxGetApp();
    const StoredOptions ourOptions = DescribeOptions();
    const StoredOptions options =
        MergeOptions(change.base.options, ourOptions, *change.theirs.options);
    if (options.hideAll != app.hideAll)
        app.ToggleHideAll();
    app.defaultFont = FontFromDescription(options.defaultFont);
    app.defaultTextColour = options.defaultTextColour;

    const std::vector<StoredNote> ours = DescribeNotes();
    const std::vector<MergedNote> merged =
        MergeNotes(change.base.notes, ours, change.theirs.notes, NoteWithCaret());
    const std::vector<MonitorArea> monitors = ConnectedMonitors();
    const std::vector<Note*> before = app.notes;
    std::vector<bool> stays(before.size(), false);
    std::vector<Note*> after;
    std::vector<Note*> arrived;
    for (const MergedNote& note : merged)
    {
        if (note.ours)
        {
            stays[*note.ours] = true;
            if (!SameNote(ours[*note.ours], note.note))
                UpdateNote(*before[*note.ours], ours[*note.ours], note.note, monitors);
            after.push_back(before[*note.ours]);
        }
        else
        {
            arrived.push_back(BuildNote(note.note, monitors));
            after.push_back(arrived.back());
        }
    }
    // A note deleted elsewhere stays while a dialog or popup of ours holds it: the next save
    // gives it back to the other machines, which loses nothing.
    const bool inUse = NoteInUse();
    bool keptDeleted = false;
    for (std::size_t i = 0; i < before.size(); ++i)
    {
        if (stays[i])
            continue;
        if (inUse)
        {
            after.push_back(before[i]);
            keptDeleted = true;
        }
        else
            before[i]->Destroy();
    }
    app.notes = after;
    for (Note* note : arrived)
        ShowArrived(*note);

    // The order of the notes alone is no reason to save: two machines that each saved their
    // own order would send the file back and forth for ever.
    return keptDeleted || !SameOptions(options, *change.theirs.options) ||
           !SameNotesInAnyOrder(merged, change.theirs.notes);
}

} // namespace

void LoadNotes()
{
    const MainApp& app = wxGetApp();
    failureReported = false;
    if (!app.store->IsClaimed())
    {
        wxString problem;
        if (!app.store->Claim(ChooseDataFile(), problem))
            std::fprintf(stderr, "norvale: %s\n", problem.utf8_str().data());
    }
    DataFileLoad file(*app.store);
    ApplyOptions(file.Options());
    const std::vector<MonitorArea> monitors = ConnectedMonitors();
    StoredNote stored;
    while (file.Next(stored))
    {
        // Ended during the start: nothing was changed, so the file stays as it is.
        if (TerminationRequested())
        {
            app.store->Abandon();
            return;
        }
        Note* note = BuildNote(stored, monitors);
        // Shown last: a hidden note counts no change, so loading leaves every note clean.
        if (!app.hideAll)
            note->Show(true);
    }
    WarnAll(file.Finish());
}

bool FollowNotesFile()
{
    DataFileStore& store = *wxGetApp().store;
    bool saveDue = false;
    std::vector<wxString> warnings;
    // Again and again: a further change may have come while the last one was applied.
    while (const std::optional<OutsideChange> change =
               store.ReadOutsideChange(warnings, saveDue))
        saveDue = ApplyChange(*change) || saveDue;
    WarnAll(warnings);
    return saveDue;
}

void TakeConflictCopies(ConflictCopies& conflictCopies, const std::vector<std::string>& names)
{
    const std::vector<ConflictCopy> copies = conflictCopies.Read(names);
    if (copies.empty())
        return;
    FollowNotesFile();
    std::vector<StoredNote> notes = DescribeNotes();
    const std::vector<MonitorArea> monitors = ConnectedMonitors();
    for (const ConflictCopy& copy : copies)
        for (const StoredNote& stored : copy.content.notes)
        {
            const bool present =
                std::any_of(notes.begin(), notes.end(),
                            [&](const StoredNote& note) { return SameNote(note, stored); });
            if (present)
                continue;
            notes.push_back(stored);
            ShowArrived(*BuildNote(stored, monitors));
        }
    // The copies go only once their notes are safe in the data file.
    if (!SaveNotes())
        return;
    for (const ConflictCopy& copy : copies)
    {
        const std::string kept = conflictCopies.Settle(copy);
        if (copy.cut)
            wxGetApp().Warn(wxString::Format(
                "A conflict copy of your notes file, %s, holds a note with more text than a "
                "note can show, or more notes than Norvale shows; Norvale took in the first "
                "part. %s",
                wxString::FromUTF8(copy.name),
                kept.empty() ? wxString("The copy stays where it was.")
                             : wxString::Format("The copy is kept whole as %s.",
                                                wxString::FromUTF8(kept))));
    }
}

bool SaveNotes()
{
    MainApp& app = wxGetApp();
    // This save writes every change, so a pending save after typing has nothing left to do.
    app.CancelAutoSave();
    // A file another program is writing in place is taken in once it is written whole; the
    // save waits for that, so that it neither reads half of it nor writes under it.
    if (NotesFileWatch* watch = app.FileWatch(); watch && watch->IsBeingWritten())
    {
        if (!app.IsClosing())
        {
            watch->SaveOnceWritten();
            return false;
        }
        // At the end there is no waiting: what that program wrote so far is kept as it is.
        app.store->DistrustCurrentVersion();
    }
    std::string error;
    bool saved = false;
    for (int round = 0; round < largestSaveRounds; ++round)
    {
        // What another machine wrote meanwhile comes into the notes first, so that the save
        // overwrites none of it.
        FollowNotesFile();
        std::vector<wxString> warnings;
        SaveOutcome outcome = app.store->Write(DescribeOptions(), DescribeNotes(), warnings);
        WarnAll(warnings);
        saved = outcome.saved;
        error = outcome.error;
        // A version that came while the save was written was swapped out, not lost: it is
        // merged in, and the merge saved.
        if (outcome.displaced)
            ApplyChange(*outcome.displaced);
        else if (!outcome.again)
            break;
    }
    if (saved)
    {
        failureReported = false;
        return true;
    }
    // Once, until a save succeeds again: a warning per keystroke would bury the user.
    if (!failureReported)
    {
        failureReported = true;
        ReportSaveFailure(error);
    }
    return false;
}

void SaveNotesAtEnd()
{
    MainApp& app = wxGetApp();
    if (SaveNotes())
        return;
    // Nobody answers a box at the end of a session: the notes go where they can be kept, and
    // standard error says where.
    std::string error;
    const std::string kept =
        app.store->IsClaimed()
            ? app.store->KeepElsewhere(DescribeOptions(), DescribeNotes(), error)
            : std::string();
    if (!kept.empty())
        std::fprintf(stderr, "norvale: your notes are kept in %s.\n", kept.c_str());
    else if (app.store->IsClaimed())
        std::fprintf(stderr, "norvale: your notes could not be kept anywhere (%s).\n",
                     error.c_str());
}

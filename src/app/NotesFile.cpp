#include "app/NotesFile.h"

#include "app/AutoSave.h"
#include "app/MainApp.h"
#include "note/Note.h"
#include "note/NoteGeometry.h"
#include "note/WithinReach.h"
#include "platform/Monitors.h"
#include "platform/TerminationSignals.h"
#include "storage/NoteStorage.h"
#include "storage/ValueCodecs.h"

#include <wx/cmndata.h>
#include <wx/log.h>

#include <algorithm>
#include <cstdio>

namespace
{
// A largest side that keeps the window's drawing surface in tens of megabytes: a note of
// 32767 x 32767 takes GTK a minute and gigabytes.
constexpr int largestNoteSide = 4096;

// A failed save was reported and no save has succeeded since.
bool failureReported = false;

void Warn(const wxString& message)
{
    std::fprintf(stderr, "norvale: %s\n", message.utf8_str().data());
    wxLogWarning("%s", message);
}

void WarnAll(const std::vector<wxString>& messages)
{
    for (const wxString& message : messages)
        Warn(message);
}

void ReportSaveFailure(const std::string& error)
{
    Warn(wxString::Format(
        "Norvale could not save your notes in %s (%s). Changes made now may be lost.",
        wxString::FromUTF8(DataFileTarget()), wxString::FromUTF8(error)));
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

void BuildNote(const StoredNote& stored, const std::vector<MonitorArea>& monitors)
{
    MainApp& app = wxGetApp();
    Note* note = new Note();
    app.AddNote(note);
    const NoteRect& rect = stored.rect;
    // A note saved on a monitor that is gone comes back where the user can take hold of it.
    const wxRect place = WithinReach(
        wxRect(rect.x, rect.y, std::clamp(rect.width, smallestNoteWidth, largestNoteSide),
               std::clamp(rect.height, smallestNoteHeight, largestNoteSide)),
        monitors);
    note->SetSize(place.x, place.y, place.width, place.height, wxSIZE_AUTO);
    note->SetColours(stored.noteColour, stored.titleColour);
    note->SetOnTop(stored.onTop);
    note->SetWordWrap(stored.wordWrap);
    wxFontData fontData;
    fontData.SetChosenFont(FontFromDescription(stored.font));
    fontData.SetColour(stored.textColour);
    note->SetFontData(fontData);
    note->SetText(stored.text);
    // Shown last: a hidden note counts no change, so loading leaves every note clean.
    if (!app.hideAll)
        note->Show(true);
}

} // namespace

void LoadNotes()
{
    failureReported = false;
    DataFileLoad file;
    ApplyOptions(file.Options());
    const std::vector<MonitorArea> monitors = ConnectedMonitors();
    StoredNote stored;
    while (file.Next(stored))
    {
        // Ended during the start: nothing was changed, so the file stays as it is.
        if (TerminationRequested())
        {
            AbandonDataFile();
            return;
        }
        BuildNote(stored, monitors);
    }
    WarnAll(file.Finish());
}

void SaveNotes()
{
    MainApp& app = wxGetApp();
    // This save writes every change, so a pending save after typing has nothing left to do.
    app.CancelAutoSave();
    StoredOptions options;
    options.hideAll = app.hideAll;
    options.defaultFont = DescribeFont(app.defaultFont);
    options.defaultTextColour = app.defaultTextColour;
    std::vector<StoredNote> notes;
    for (const Note* note : app.notes)
        notes.push_back(DescribeNote(*note));

    std::string error;
    std::vector<wxString> warnings;
    const bool saved = WriteNotes(options, notes, error, warnings);
    WarnAll(warnings);
    if (saved)
    {
        failureReported = false;
        return;
    }
    // Once, until a save succeeds again: a warning per keystroke would bury the user.
    if (!failureReported)
    {
        failureReported = true;
        ReportSaveFailure(error);
    }
}

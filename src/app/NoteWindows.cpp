#include "app/NoteWindows.h"

#include "app/ToolkitValues.h"
#include "find/NoteSearch.h"
#include "note/FreePlace.h"
#include "note/Note.h"
#include "note/NoteGeometry.h"
#include "note/NoteTextCtrl.h"
#include "note/Titlebar.h"
#include "note/WithinReach.h"
#include "platform/AssistiveTech.h"
#include "platform/Monitors.h"

#include <wx/datetime.h>
#include <wx/display.h>
#include <wx/fontdata.h>

#include <algorithm>

namespace
{
/// How much of a note's start its title is looked for in.
constexpr long titleReach = 1024;

// A largest side that keeps the window's drawing surface in tens of megabytes: a note of
// 32767 x 32767 takes GTK a minute and gigabytes.
constexpr int largestNoteSide = 4096;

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

/// The note's place and outer size, as the data file keeps them.
NoteRect RectOf(const Note& note)
{
    const wxPoint position = note.GetPlace();
    const wxSize size = note.GetSize();
    return NoteRect{position.x, position.y, size.x, size.y};
}

wxFontData FontDataOf(const StoredNote& stored)
{
    wxFontData fontData;
    fontData.SetChosenFont(FontFromDescription(stored.font));
    fontData.SetColour(ToolkitColour(stored.textColour));
    return fontData;
}
} // namespace

StoredNote DescribeNote(const Note& note)
{
    StoredNote stored;
    stored.rect = RectOf(note);
    stored.noteColour = StoredColour(note.GetNoteColour());
    stored.titleColour = StoredColour(note.GetTitleColour());
    stored.onTop = note.GetOnTop();
    stored.wordWrap = note.GetWordWrap();
    const wxFontData fontData = note.GetFontData();
    stored.font = DescribeFont(fontData.GetInitialFont());
    stored.textColour = StoredColour(fontData.GetColour());
    stored.text = note.GetText();
    return stored;
}

NoteWindows::NoteWindows(NoteModel& model, std::vector<Note*>& windows, const NoteEvents& events,
                         const bool& hideAll)
    : model(model), windows(windows), events(events), hideAll(hideAll)
{
    model.AddListener(*this);
    model.SetTextReader(
        [this](NoteId id)
        {
            const Note* note = WindowOf(id);
            return note ? std::string(note->GetText()) : this->model.Find(id)->values.text;
        });
}

NoteWindows::~NoteWindows()
{
    model.SetTextReader(nullptr);
    model.RemoveListener(*this);
    for (const auto& [id, note] : shown)
        note->Unbind(wxEVT_DESTROY, &NoteWindows::OnDestroy, this);
}

void NoteWindows::Adopt(Note* note)
{
    const NoteId id = model.Add(DescribeNote(*note), NoteOrigin::Shown, this);
    Register(id, note);
}

void NoteWindows::NameForScreenReaders(Note& note)
{
    // The title is in the first line, and the first kilobyte holds it: a long note is not
    // read whole at each key.
    const std::string start = note.textCtrl->GetStoredStart(titleReach);
    NameForAssistiveTech(note, wxString::FromUTF8(NoteTitle(start).value_or("(empty note)")));
}

void NoteWindows::Register(NoteId id, Note* note)
{
    NameForScreenReaders(*note);
    note->SetEvents(&events);
    note->Bind(wxEVT_DESTROY, &NoteWindows::OnDestroy, this);
    shown.emplace_back(id, note);
    windows.push_back(note);
}

std::optional<NoteId> NoteWindows::IdOf(const Note* note) const
{
    for (const auto& [id, window] : shown)
        if (window == note)
            return id;
    return std::nullopt;
}

Note* NoteWindows::WindowOf(NoteId id) const
{
    // In the order of their ids: each window joins with a note newer than all before it.
    const auto found = std::lower_bound(shown.begin(), shown.end(), id,
                                        [](const std::pair<NoteId, Note*>& each, NoteId wanted)
                                        { return each.first < wanted; });
    return found != shown.end() && found->first == id ? found->second : nullptr;
}

bool NoteWindows::IsHiddenAlone(const Note& note) const
{
    const std::optional<NoteId> id = IdOf(&note);
    const NoteRecord* record = id ? model.Find(*id) : nullptr;
    return record != nullptr && record->values.hiddenAlone;
}

void NoteWindows::TakeValues(Note& note, unsigned values)
{
    const std::optional<NoteId> id = IdOf(&note);
    if (!id)
        return;
    // A new text reaches the record when it is needed, not at every key.
    if (values & noteText)
        model.Typed(*id);
    if (values & ~noteText)
        model.Change(*id, DescribeNote(note), values & ~noteText, this);
}

const std::vector<MonitorArea>& NoteWindows::Monitors()
{
    if (!monitors)
    {
        // Once for the notes of one turn of the event loop: a start builds hundreds.
        monitors = ConnectedMonitors();
        CallAfter([this] { monitors.reset(); });
    }
    return *monitors;
}

Note* NoteWindows::Build(const StoredNote& values)
{
    Note* note = new Note();
    const wxRect place = PlaceOf(values, Monitors());
    note->SetSize(place.x, place.y, place.width, place.height, wxSIZE_AUTO);
    note->SetColours(ToolkitColour(values.noteColour), ToolkitColour(values.titleColour));
    note->SetOnTop(values.onTop);
    note->SetWordWrap(values.wordWrap);
    note->SetFontData(FontDataOf(values));
    note->SetText(wxString::FromUTF8(values.text));
    return note;
}

void NoteWindows::NoteAdded(const NoteRecord& record, NoteOrigin origin)
{
    if (origin == NoteOrigin::Shown)
        return;
    Note* note = Build(record.values);
    Register(record.id, note);
    // The window's own place, should it have been brought within reach or cut to size. Only
    // the place is read back: the rest is the record's own.
    StoredNote placed;
    placed.rect = RectOf(*note);
    model.Change(record.id, placed, notePlace, this);
    const bool show = !hideAll && !record.values.hiddenAlone;
    if (origin == NoteOrigin::Restored)
        ShowArrived(*note, show);
    else if (origin == NoteOrigin::Arrived)
    {
        if (const std::optional<NoteId> other = ShowArrived(*note, show))
        {
            versions.emplace_back(record.id, *other);
            note->titlebar->SetVersionMark(wxString::Format(
                "Another version of the note beside it, which this machine and another changed "
                "at the same time. It came from the other machine at %s.",
                wxDateTime::Now().FormatTime()));
        }
    }
    // Shown last: a hidden note counts no change, so building leaves every note clean.
    else if (show)
        note->Show(true);
}

std::optional<NoteId> NoteWindows::ShowArrived(Note& note, bool show)
{
    std::vector<wxRect> others;
    std::optional<wxRect> version;
    const Note* versionOf = nullptr;
    for (const Note* other : windows)
        if (other != &note)
        {
            others.emplace_back(other->GetPlace(), other->GetSize());
            if (others.back().GetTopLeft() == note.GetPlace())
            {
                version = others.back();
                versionOf = other;
            }
        }
    if (version)
        note.Move(BesidePlace(*version, note.GetSize(), others, wxDisplay(&note).GetClientArea()));
    if (show)
        note.ShowWithoutActivating();
    return versionOf ? IdOf(versionOf) : std::nullopt;
}

std::optional<NoteId> NoteWindows::OtherVersion(NoteId id) const
{
    for (const auto& [further, other] : versions)
        if (further == id || other == id)
            return further == id ? other : further;
    return std::nullopt;
}

void NoteWindows::NoteTyped(const NoteRecord& record)
{
    EndVersions(record.id);
    if (Note* note = WindowOf(record.id))
        NameForScreenReaders(*note);
}

void NoteWindows::EndVersions(NoteId id)
{
    for (auto pair = versions.begin(); pair != versions.end();)
    {
        if (pair->first != id && pair->second != id)
        {
            ++pair;
            continue;
        }
        if (Note* further = WindowOf(pair->first))
            further->titlebar->SetVersionMark(wxString());
        pair = versions.erase(pair);
    }
}

void NoteWindows::NoteChanged(const NoteRecord& record, unsigned values)
{
    Note* note = WindowOf(record.id);
    if (note == nullptr)
        return;
    // Only what changed is touched, so that a note whose text stays keeps its caret,
    // selection, scroll position and undo history.
    const StoredNote& now = record.values;
    if (values & notePlace)
        note->SetSize(PlaceOf(now, Monitors()));
    if (values & noteColours)
    {
        note->SetColours(ToolkitColour(now.noteColour), ToolkitColour(now.titleColour));
        note->Refresh();
    }
    if (values & noteOnTop)
        note->SetOnTop(now.onTop);
    if (values & noteWordWrap)
        note->SetWordWrap(now.wordWrap);
    if (values & noteFont)
        note->ShowFontData(FontDataOf(now));
    if (values & noteText)
    {
        note->ShowText(wxString::FromUTF8(now.text));
        NameForScreenReaders(*note);
    }
    if ((values & noteHidden) && now.hiddenAlone)
        note->Hide();
    else if ((values & noteHidden) && !hideAll)
        note->ShowWithoutActivating();
}

void NoteWindows::NoteRemoved(const NoteRecord& record)
{
    EndVersions(record.id);
    Note* note = WindowOf(record.id);
    if (note == nullptr)
        return;
    note->Unbind(wxEVT_DESTROY, &NoteWindows::OnDestroy, this);
    shown.erase(std::find(shown.begin(), shown.end(), std::make_pair(record.id, note)));
    windows.erase(std::remove(windows.begin(), windows.end(), note), windows.end());
    note->Destroy();
}

void NoteWindows::NotesReordered()
{
    std::vector<Note*> ordered;
    for (const NoteRecord& record : model.Notes())
        if (Note* note = WindowOf(record.id))
            ordered.push_back(note);
    // Windows the application listed itself, without a note of the model, keep their places
    // at the end.
    for (Note* note : windows)
        if (!IdOf(note))
            ordered.push_back(note);
    windows = std::move(ordered);
}

void NoteWindows::OnDestroy(wxWindowDestroyEvent& event)
{
    event.Skip();
    // Told as the window's base is destroyed, when it is no longer a Note; the event of a
    // window inside a note comes up to the note too, and is not the note's.
    const auto found = std::find_if(shown.begin(), shown.end(),
                                    [&](const std::pair<NoteId, Note*>& each)
                                    { return static_cast<wxObject*>(each.second) ==
                                             event.GetEventObject(); });
    if (found == shown.end())
        return;
    Note* note = found->second;
    const std::optional<NoteId> id = found->first;
    shown.erase(std::find(shown.begin(), shown.end(), std::make_pair(*id, note)));
    windows.erase(std::remove(windows.begin(), windows.end(), note), windows.end());
    EndVersions(*id);
    model.Remove(*id, this);
}

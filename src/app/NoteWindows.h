#pragma once

#include "app/NoteModel.h"
#include "platform/Monitors.h"

#include <wx/event.h>

#include <optional>
#include <utility>
#include <vector>

class Note;

/// The windows that show the model's notes, one each, kept in the model's order in the
/// application's list: it builds, updates and destroys them as the model changes, and takes
/// into the model what the user did to them.
class NoteWindows : public NoteModel::Listener, public wxEvtHandler
{
public:
    /// `windows`: the application's list of note windows; `hideAll`: whether notes are hidden.
    /// Both must outlive this, as must `events`, which every window tells.
    NoteWindows(NoteModel& model, std::vector<Note*>& windows, const NoteEvents& events,
                const bool& hideAll);
    ~NoteWindows() override;
    NoteWindows(const NoteWindows&) = delete;
    NoteWindows& operator=(const NoteWindows&) = delete;

    /// Takes a note window made elsewhere into the model, with the values it shows.
    void Adopt(Note* note);
    /// The note the window `note` shows, if it is one of these.
    std::optional<NoteId> IdOf(const Note* note) const;
    /// The window that shows note `id`, or none.
    Note* WindowOf(NoteId id) const;
    /// Whether the window `note` shows a note that is hidden by itself.
    bool IsHiddenAlone(const Note& note) const;
    /// Takes the values `values` (NoteValue flags) of the window `note` into its record.
    void TakeValues(Note& note, unsigned values);
    /// The monitors changed: places are worked out against them anew.
    void MonitorsChanged() { monitors.reset(); }

    void NoteAdded(const NoteRecord& note, NoteOrigin origin) override;
    void NoteChanged(const NoteRecord& note, unsigned values) override;
    void NoteRemoved(const NoteRecord& note) override;
    void NotesReordered() override;
    void NoteTyped(const NoteRecord& note) override;

    /// The note marked as a further version of `id`, or of which `id` is one; none when `id`
    /// is not one of two versions.
    std::optional<NoteId> OtherVersion(NoteId id) const;

private:
    Note* Build(const StoredNote& values);
    void Register(NoteId id, Note* note);
    /// Places a note that came from elsewhere, or from a daily copy, beside a note that stands at
    /// its place (its other version) rather than over it, and shows it if `show` without taking the
    /// keyboard from the note in use. Returns the note it was placed beside.
    std::optional<NoteId> ShowArrived(Note& note, bool show);
    /// Names the note for screen readers by its title, as the All Notes window shows it.
    static void NameForScreenReaders(Note& note);
    /// Ends the mark of the two versions that `id` is one of.
    void EndVersions(NoteId id);
    const std::vector<MonitorArea>& Monitors();
    void OnDestroy(wxWindowDestroyEvent& event);

    NoteModel& model;
    std::vector<Note*>& windows;
    const NoteEvents& events;
    const bool& hideAll;
    /// Each window with the note it shows, in the order of the notes' ids.
    std::vector<std::pair<NoteId, Note*>> shown;
    /// Two versions of one note: the further one that came from elsewhere, marked as such, and
    /// the one it was placed beside; until the user types into either or deletes one.
    std::vector<std::pair<NoteId, NoteId>> versions;
    /// Looked up once for many notes built together, and again after the monitors change.
    std::optional<std::vector<MonitorArea>> monitors;
};

/// The values that the window `note` shows, as the data file holds them.
StoredNote DescribeNote(const Note& note);

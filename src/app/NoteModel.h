#pragma once

#include "note/NoteEvents.h"
#include "storage/DataFile.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

/// A note's id for the run: it names the same note from its reading or making to its deletion.
using NoteId = unsigned long;

/// Where a note that joins the list comes from, for those that show it.
enum class NoteOrigin
{
    Read,     ///< read from the data file at the start
    Arrived,  ///< from another machine: a change of the data file or a conflict copy
    Shown,    ///< made by a view that shows it already
    Restored, ///< brought back from a daily copy of the notes
};

/// One note: every value the data file holds of it, and what the run knows beside.
struct NoteRecord
{
    NoteId id = 0;
    StoredNote values;
    /// The user has typed into the note since `values.text` was taken: the current text is its
    /// view's, read from there when it is needed, so that no key copies a long text.
    bool textInView = false;
    /// Changed since the data file was last written.
    bool changed = false;
};

/// The notes of the run, in the order of the data file: the one place that changes them, which
/// tells whoever listens (the windows that show them, the save). Saving, merging another
/// machine's notes and the start work on these records, never on windows.
class NoteModel
{
public:
    /// Hears every change of the notes but those it made itself.
    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void NoteAdded(const NoteRecord& note, NoteOrigin origin) = 0;
        /// `values`: which of NoteValue changed.
        virtual void NoteChanged(const NoteRecord& note, unsigned values) = 0;
        /// The note is still in the list while this is told.
        virtual void NoteRemoved(const NoteRecord& note) = 0;
        /// The notes stand in another order.
        virtual void NotesReordered() = 0;
        /// The user typed into the note: its current text is its view's.
        virtual void NoteTyped(const NoteRecord&) {}
    };

    /// Reads the current text of note `id` from the view the user types into.
    using TextReader = std::function<std::string(NoteId id)>;

    void AddListener(Listener& listener);
    void RemoveListener(Listener& listener);
    void SetTextReader(TextReader reader) { readText = std::move(reader); }

    const std::vector<NoteRecord>& Notes() const { return notes; }
    /// The note `id`, or nothing when there is none.
    const NoteRecord* Find(NoteId id) const;
    /// Every note's values, the texts typed since read from their views (and kept).
    std::vector<StoredNote> StoredNotes();
    /// The current text of note `id`, read from its view when typed since (and kept); empty
    /// when there is no such note.
    const std::string& Text(NoteId id);
    /// The note the user is typing into, if any.
    std::optional<NoteId> Typing() const { return typing; }

    /// Adds a note at the end of the list; `from` (if any) is not told.
    NoteId Add(const StoredNote& values, NoteOrigin origin, Listener* from = nullptr);
    /// Takes the `values` of `changed` (NoteValue flags) from `newValues`; tells nothing when
    /// they are the same already.
    void Change(NoteId id, const StoredNote& newValues, unsigned changed, Listener* from = nullptr);
    /// The user typed into note `id`: its text is its view's from now until it is read.
    void Typed(NoteId id);
    void Remove(NoteId id, Listener* from = nullptr);
    /// Puts the notes in the order of `ids`, which holds each of them once.
    void Reorder(const std::vector<NoteId>& ids);
    void SetTyping(std::optional<NoteId> id) { typing = id; }
    /// Everything is in the data file now.
    void Saved();

private:
    NoteRecord* FindRecord(NoteId id);
    template <typename Tell> void TellOthers(Listener* from, Tell tell);
    void TakeTextFromView(NoteRecord& note);

    std::vector<NoteRecord> notes;
    std::vector<Listener*> listeners;
    TextReader readText;
    std::optional<NoteId> typing;
    NoteId nextId = 1;
};

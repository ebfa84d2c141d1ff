/*
 * Holds the run's notes as records and tells the listeners of each change, leaving out the one
 * that made it. A change names its note by id: the record is looked up, altered and marked as
 * changed, and then the others hear of it. Typing copies no text: it sets a flag, and the text is
 * fetched through the reader when `StoredNotes` or `Text` next needs it. Listeners may change the
 * list while they are told, so each step after a call to them looks the note up again by id.
 */
#include "app/NoteModel.h"

#include <algorithm>

namespace
{
/// The flags of `which` whose values differ between `a` and `b`.
unsigned Differences(const StoredNote& a, const StoredNote& b, unsigned which)
{
    unsigned differ = 0;
    if ((which & notePlace) && !(a.rect == b.rect))
        differ |= notePlace;
    if ((which & noteColours) && (a.noteColour != b.noteColour || a.titleColour != b.titleColour))
        differ |= noteColours;
    if ((which & noteOnTop) && a.onTop != b.onTop)
        differ |= noteOnTop;
    if ((which & noteWordWrap) && a.wordWrap != b.wordWrap)
        differ |= noteWordWrap;
    if ((which & noteFont) && (!(a.font == b.font) || a.textColour != b.textColour))
        differ |= noteFont;
    if ((which & noteText) && a.text != b.text)
        differ |= noteText;
    if ((which & noteHidden) && a.hiddenAlone != b.hiddenAlone)
        differ |= noteHidden;
    return differ;
}

// Copies whole groups of values, one for each flag, and leaves the rest of `to` alone, so `from`
// need only be filled in for the flags in `which`.
void Take(StoredNote& to, const StoredNote& from, unsigned which)
{
    if (which & notePlace)
        to.rect = from.rect;
    if (which & noteColours)
    {
        to.noteColour = from.noteColour;
        to.titleColour = from.titleColour;
    }
    if (which & noteOnTop)
        to.onTop = from.onTop;
    if (which & noteWordWrap)
        to.wordWrap = from.wordWrap;
    if (which & noteFont)
    {
        to.font = from.font;
        to.textColour = from.textColour;
    }
    if (which & noteText)
    {
        to.text = from.text;
        to.cutFrom = from.cutFrom;
    }
    if (which & noteHidden)
        to.hiddenAlone = from.hiddenAlone;
}
} // namespace

// Only the pointer is kept: a listener has to remove itself before it goes, as `NoteWindows` does
// in its destructor.
void NoteModel::AddListener(Listener& listener)
{
    listeners.push_back(&listener);
}

void NoteModel::RemoveListener(Listener& listener)
{
    listeners.erase(std::remove(listeners.begin(), listeners.end(), &listener), listeners.end());
}

// Goes by a copy of the list, so a listener added during the round hears only later changes. With
// a null `from` everyone is told.
template <typename Tell> void NoteModel::TellOthers(Listener* from, Tell tell)
{
    // A listener may come or go while it is told.
    const std::vector<Listener*> now = listeners;
    for (Listener* listener : now)
        if (listener != from)
            tell(*listener);
}

// The pointer leads into the vector, so it holds only until notes are added, removed or reordered.
const NoteRecord* NoteModel::Find(NoteId id) const
{
    const auto found = std::find_if(notes.begin(), notes.end(),
                                    [id](const NoteRecord& note) { return note.id == id; });
    return found == notes.end() ? nullptr : &*found;
}

NoteRecord* NoteModel::FindRecord(NoteId id)
{
    return const_cast<NoteRecord*>(Find(id));
}

std::vector<StoredNote> NoteModel::StoredNotes()
{
    std::vector<StoredNote> stored;
    stored.reserve(notes.size());
    for (NoteRecord& note : notes)
    {
        TakeTextFromView(note);
        stored.push_back(note.values);
    }
    return stored;
}

const std::string& NoteModel::Text(NoteId id)
{
    // Static, so that the reference returned for an unknown id outlives the call.
    static const std::string none;
    NoteRecord* note = FindRecord(id);
    if (note == nullptr)
        return none;
    TakeTextFromView(*note);
    return note->values.text;
}

void NoteModel::TakeTextFromView(NoteRecord& note)
{
    // Without a reader the flag stays set and the last text taken stands.
    if (note.textInView && readText)
    {
        note.values.text = readText(note.id);
        note.textInView = false;
    }
}

NoteId NoteModel::Add(const StoredNote& values, NoteOrigin origin, Listener* from)
{
    // Ids only rise and are not reused after a removal; the binary search in
    // `NoteWindows::WindowOf` relies on that.
    notes.push_back({nextId++, values});
    // Made now, or come from elsewhere: not in the data file yet.
    notes.back().changed = origin != NoteOrigin::Read;
    const NoteId id = notes.back().id;
    TellOthers(from,
               [&](Listener& listener)
               {
                   if (const NoteRecord* note = Find(id))
                       listener.NoteAdded(*note, origin);
               });
    return id;
}

void NoteModel::Change(NoteId id, const StoredNote& newValues, unsigned changed, Listener* from)
{
    NoteRecord* note = FindRecord(id);
    if (note == nullptr)
        return;
    // A text changed here is newer than the one its view holds.
    if (changed & noteText)
        note->textInView = false;
    // Narrows the flags to real differences: given `notePlace | noteText` with an equal text, only
    // the place is copied and told.
    const unsigned differ = Differences(note->values, newValues, changed);
    if (differ == 0)
        return;
    Take(note->values, newValues, differ);
    note->changed = true;
    TellOthers(from,
               [&](Listener& listener)
               {
                   if (const NoteRecord* now = Find(id))
                       listener.NoteChanged(*now, differ);
               });
}

void NoteModel::Typed(NoteId id)
{
    NoteRecord* note = FindRecord(id);
    if (note == nullptr)
        return;
    note->textInView = true;
    note->changed = true;
    TellOthers(nullptr,
               [&](Listener& listener)
               {
                   if (const NoteRecord* now = Find(id))
                       listener.NoteTyped(*now);
               });
}

void NoteModel::Remove(NoteId id, Listener* from)
{
    if (Find(id) == nullptr)
        return;
    // Told before the erasing, so that listeners can still read the record. Should one of them
    // remove the note itself, the erasing below finds nothing.
    TellOthers(from,
               [&](Listener& listener)
               {
                   if (const NoteRecord* note = Find(id))
                       listener.NoteRemoved(*note);
               });
    notes.erase(std::remove_if(notes.begin(), notes.end(),
                               [id](const NoteRecord& note) { return note.id == id; }),
                notes.end());
    // Otherwise `Typing` would go on naming a note that is gone.
    if (typing == id)
        typing.reset();
}

void NoteModel::Reorder(const std::vector<NoteId>& ids)
{
    std::vector<size_t> order;
    // Turns ids into present positions: with notes 1, 2, 3 in the list, the ids 3, 1, 2 give 2, 0,
    // 1. Unknown ids are left out, and a count that then falls short leaves the list as it was.
    for (const NoteId id : ids)
        if (const NoteRecord* note = Find(id))
            order.push_back(static_cast<size_t>(note - notes.data()));
    if (order.size() != notes.size())
        return;
    bool same = true;
    std::vector<NoteRecord> ordered;
    ordered.reserve(notes.size());
    for (size_t i = 0; i < order.size(); ++i)
    {
        same = same && order[i] == i;
        ordered.push_back(std::move(notes[order[i]]));
    }
    notes = std::move(ordered);
    if (!same)
        TellOthers(nullptr, [](Listener& listener) { listener.NotesReordered(); });
}

// Clears every mark at once, so it belongs after a write of the whole list, as in
// `NotesFile::SaveNotes`.
void NoteModel::Saved()
{
    for (NoteRecord& note : notes)
        note.changed = false;
}

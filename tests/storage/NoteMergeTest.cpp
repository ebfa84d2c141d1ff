#include "storage/NoteMerge.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace
{
StoredNote Note(const char* text, int x = 10)
{
    StoredNote note;
    note.rect = {x, 20, 200, 100};
    note.text = text;
    return note;
}

StoredNote Moved(StoredNote note)
{
    note.rect.x += 50;
    return note;
}

StoredNote Recoloured(StoredNote note)
{
    note.noteColour = Rgb{192, 255, 192};
    return note;
}

StoredNote HiddenAlone(StoredNote note)
{
    note.hiddenAlone = true;
    return note;
}

/// A merged note as the table writes it: its text (with " moved", " green" or " hidden" after a
/// change of place, colour or whether it is hidden alone) and the index of the note of ours that shows it, -1 for a new one.
std::string Describe(const MergedNote& merged)
{
    std::string text = merged.note.text;
    if (merged.note.rect.x != 10)
        text += " moved";
    if (merged.note.noteColour != StoredNote().noteColour)
        text += " green";
    if (merged.note.hiddenAlone)
        text += " hidden";
    return text + "@" + std::to_string(merged.ours ? static_cast<int>(*merged.ours) : -1);
}
} // namespace

TEST(NoteMerge, EachNoteTakesTheChangeOfEachSide)
{
    const StoredNote a = Note("a");
    const StoredNote b = Note("b");
    const struct
    {
        const char* what;
        std::vector<StoredNote> base, ours, theirs;
        std::vector<std::string> merged;
        std::optional<std::size_t> typing = std::nullopt;
    } cases[] = {
        {"nothing changed", {a, b}, {a, b}, {a, b}, {"a@0", "b@1"}},
        {"theirs adds", {a, b}, {a, b}, {a, b, Note("c")}, {"a@0", "b@1", "c@-1"}},
        {"ours adds", {a, b}, {a, b, Note("c")}, {a, b}, {"a@0", "b@1", "c@2"}},
        {"theirs changes the text", {a, b}, {a, b}, {a, Note("b2")}, {"a@0", "b2@1"}},
        {"ours changes the text", {a, b}, {a, Note("b2")}, {a, b}, {"a@0", "b2@1"}},
        {"theirs moves", {a, b}, {a, b}, {a, Moved(b)}, {"a@0", "b moved@1"}},
        // A note changed in every value there still takes the window of the one it replaces.
        {"theirs moves and rewrites", {a, b, Note("c")}, {a, b, Note("c")},
         {a, Moved(Note("b2")), Note("c")}, {"a@0", "b2 moved@1", "c@2"}},
        {"theirs deletes one and adds another",
         {a, b},
         {a, b},
         {Note("d", 300), a},
         {"a@0", "d moved@1"}},
        {"theirs reorders", {a, b}, {a, b}, {b, a}, {"a@0", "b@1"}},
        // Each machine appends what arrives at its own end of the list.
        {"ours reordered, theirs changes the moved one",
         {a, b, Note("c")},
         {b, Note("c"), a},
         {Note("a2"), b, Note("c")},
         {"b@0", "c@1", "a2@2"}},
        {"both reordered, theirs changes one", {a, b}, {b, a}, {Note("b2"), a}, {"b2@0", "a@1"}},
        {"theirs recolours", {a, b}, {a, b}, {Recoloured(a), b}, {"a green@0", "b@1"}},
        {"ours recolours", {a, b}, {Recoloured(a), b}, {a, b}, {"a green@0", "b@1"}},
        {"theirs hides one", {a, b}, {a, b}, {HiddenAlone(a), b}, {"a hidden@0", "b@1"}},
        {"ours shows one again", {HiddenAlone(a), b}, {a, b}, {HiddenAlone(a), b}, {"a@0", "b@1"}},
        {"ours hides what theirs moves",
         {a, b},
         {HiddenAlone(a), b},
         {Moved(a), b},
         {"a hidden@0", "b@1", "a moved@-1"}},
        {"theirs deletes", {a, b}, {a, b}, {b}, {"b@1"}},
        {"ours deletes", {a, b}, {b}, {a, b}, {"b@0"}},
        {"each side changes another note",
         {a, b},
         {Note("a2"), b},
         {a, Moved(b)},
         {"a2@0", "b moved@1"}},
        {"both change one note",
         {a, b},
         {a, Note("mine")},
         {a, Note("yours")},
         {"a@0", "mine@1", "yours@-1"}},
        {"both make the same change", {a, b}, {a, Note("b2")}, {a, Note("b2")}, {"a@0", "b2@1"}},
        // One side only moved the note: no conflict, one note.
        {"ours moves what theirs rewrites", {a, b}, {a, Moved(b)}, {a, Note("b2")},
         {"a@0", "b2 moved@1"}},
        {"theirs moves what ours rewrites", {a, b}, {a, Note("b2")}, {a, Moved(b)},
         {"a@0", "b2 moved@1"}},
        // A copy of a note elsewhere is no further version.
        {"both move it", {a, b}, {a, Moved(b)}, {a, Moved(Moved(b))}, {"a@0", "b moved@1"}},
        {"ours changes what theirs deletes", {a, b}, {a, Note("b2")}, {a}, {"a@0", "b2@1"}},
        {"theirs changes what ours deletes", {a, b}, {a}, {a, Note("b2")}, {"a@0", "b2@-1"}},
        {"both add", {a}, {a, Note("c")}, {a, Note("d")}, {"a@0", "c@1", "d@-1"}},
        {"both add the same", {a}, {a, Note("c")}, {a, Note("c")}, {"a@0", "c@1"}},
        {"base empty", {}, {Note("x")}, {Note("y")}, {"x@0", "y@-1"}},
        {"ours empty", {a, b}, {}, {a, b}, {}},
        {"theirs empty", {a, b}, {a, b}, {}, {}},
        {"everything new on both sides", {}, {}, {a}, {"a@-1"}},
        // The note with the caret keeps what the user sees; theirs comes beside it.
        {"theirs changes the note being typed into",
         {a, b},
         {a, b},
         {a, Note("b2")},
         {"a@0", "b@1", "b2@-1"},
         1},
        {"theirs deletes the note being typed into", {a, b}, {a, b}, {a}, {"a@0", "b@1"}, 1},
        {"theirs rewrites the note being typed into after ours moved it",
         {a, b},
         {a, Moved(b)},
         {a, Note("b2")},
         {"a@0", "b moved@1", "b2@-1"},
         1},
        {"theirs moves the note being typed into", {a, b}, {a, Note("b2")}, {a, Moved(b)},
         {"a@0", "b2 moved@1"}, 1},
    };
    for (const auto& c : cases)
    {
        std::vector<std::string> merged;
        for (const MergedNote& note : MergeNotes(c.base, c.ours, c.theirs, c.typing))
            merged.push_back(Describe(note));
        EXPECT_EQ(merged, c.merged) << c.what;
    }
}

TEST(NoteMerge, NoStaleVersionAndNoCopyOfANoteStandsAgain)
{
    const StoredNote a = Note("a");
    const StoredNote b = Note("b");
    // Versions replaced or deleted here: "old", and "b" in its place moved.
    const auto stale = [](const StoredNote& note)
    { return note.text == "old" || (note.text == "b" && note.rect.x != 10); };
    const struct
    {
        const char* what;
        std::vector<StoredNote> base, ours, theirs;
        std::vector<std::string> merged;
    } cases[] = {
        {"theirs brings a replaced version back", {a}, {a}, {a, Note("old", 300)}, {"a@0"}},
        {"theirs still has what ours changed", {a, b}, {a, Note("b2")}, {a, b, Moved(b)},
         {"a@0", "b2@1"}},
        // Theirs turned b back into an earlier version: dropping it would lose the note.
        {"theirs undoes into a replaced version", {a, b}, {a, b}, {a, Note("old")},
         {"a@0", "old@1"}},
        {"theirs adds a copy of a note elsewhere", {a, b}, {a, b}, {a, b, Moved(a)},
         {"a@0", "b@1"}},
        {"theirs changes a note into a copy of another", {a, b}, {a, Note("b2")},
         {a, Moved(a)}, {"a@0", "b2@1"}},
    };
    for (const auto& c : cases)
    {
        std::vector<std::string> merged;
        for (const MergedNote& note :
             MergeNotes(c.base, c.ours, c.theirs, std::nullopt, stale))
            merged.push_back(Describe(note));
        EXPECT_EQ(merged, c.merged) << c.what;
    }
}

TEST(NoteMerge, EqualNotesAreAlignedInTheirOrder)
{
    // Three notes alike: the one deleted on their side is the middle one, and the two others
    // keep the windows they have.
    const StoredNote same = Note("same");
    const StoredNote marked = Note("marked");
    const std::vector<MergedNote> merged =
        MergeNotes({same, marked, same}, {same, marked, same}, {same, same});
    ASSERT_EQ(merged.size(), 2u);
    EXPECT_EQ(merged[0].ours, std::optional<std::size_t>(0));
    EXPECT_EQ(merged[1].ours, std::optional<std::size_t>(2));
}

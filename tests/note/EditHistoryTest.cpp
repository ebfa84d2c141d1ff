/*
 * Checks how an undo history groups edits into steps, what it selects again, and when it drops
 * steps. Editor stands in for the text control: it reports each edit between BeginEdit and EndEdit
 * and changes its own text, and Undo and Redo then work on that text through the EditTarget
 * interface. Time comes from the editor's own counter, so pauses cost no waiting. Most checks undo
 * everything and compare the texts passed on the way.
 */
#include "note/EditHistory.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace
{
using namespace std::chrono_literals;

/// A text edited the way the text control reports a user's edits to its history.
class Editor : public EditTarget
{
public:
    // Keeps a reference, so the history must outlive the editor; the tests declare the history
    // first.
    explicit Editor(EditHistory& history) : history(history) {}

    wxString GetText() const override { return text; }
    // Changes the text alone and leaves the selection to the caller, since both the editor's own
    // edits and the history's undo and redo go through it.
    void Insert(long pos, const wxString& inserted) override
    {
        text.insert(static_cast<size_t>(pos), inserted);
    }
    void Remove(long from, long to) override
    {
        // The end is exclusive: Remove(6, 11) erases the five characters 6 to 10.
        text.erase(static_cast<size_t>(from), static_cast<size_t>(to - from));
    }
    void Select(long from, long to) override { selection = {from, to}; }

    /// Types each character as a key press of its own.
    void Type(const wxString& typed)
    {
        for (const wxUniChar c : typed)
            Replace(wxString(c));
    }
    /// One edit replacing the selection: a paste, or a key typed over a selection.
    void Replace(const wxString& with)
    {
        // The order matters: BeginEdit gets the selection as it was before the edit, the removal
        // is reported ahead of the insertion at the same place, and EndEdit gets the caret after
        // the new text.
        Begin();
        RemoveSelection();
        history.Inserted(selection.from, with);
        Insert(selection.from, with);
        selection.from += static_cast<long>(with.length());
        selection.to = selection.from;
        history.EndEdit(selection);
    }
    void Backspace(int times = 1)
    {
        // DeleteAt leaves the caret at the deleted place, so from caret 7 this deletes characters
        // 6, 5, 4 and so on. The caret must stand at least as far in as the number of times.
        for (int i = 0; i < times; ++i)
            DeleteAt(selection.from - 1);
    }
    void Delete(int times = 1)
    {
        for (int i = 0; i < times; ++i)
            DeleteAt(selection.from);
    }
    /// Deletes the selection, as Delete or Cut do.
    void Cut()
    {
        Begin();
        RemoveSelection();
        history.EndEdit(selection);
    }
    /// The user puts the caret (or a selection) somewhere.
    void MoveTo(long from, long to)
    {
        selection = {from, to};
        // Told even if the caret ends where it was, because the positions alone would not show the
        // history that the caret had moved.
        history.BreakRun();
    }
    void MoveTo(long pos) { MoveTo(pos, pos); }
    void Wait(std::chrono::milliseconds time) { now += time; }

    wxString text;
    EditHistory::Selection selection;

private:
    void Begin()
    {
        // Puts edits 100 ms apart, which is quick enough to count as one run of typing; after
        // Wait(1500ms) the gap is 1600 ms, which is not.
        now += 100ms;
        history.BeginEdit(selection, now);
    }
    void RemoveSelection()
    {
        if (selection.from == selection.to)
            return;
        // Reported before the text is erased, because the removed characters are read from it.
        history.Removed(selection.from,
                        text.Mid(static_cast<size_t>(selection.from),
                                 static_cast<size_t>(selection.to - selection.from)));
        Remove(selection.from, selection.to);
        selection.to = selection.from;
    }
    void DeleteAt(long pos)
    {
        Begin();
        history.Removed(pos, text.Mid(static_cast<size_t>(pos), 1));
        Remove(pos, pos + 1);
        selection = {pos, pos};
        history.EndEdit(selection);
    }

    EditHistory& history;
    EditHistory::Clock::time_point now;
};

/// The texts that undoing again and again gives, until nothing is left to undo.
std::vector<std::string> UndoAll(EditHistory& history, Editor& editor)
{
    // Holds the text after each undo, newest step first, and leaves the history fully undone, so a
    // caller can go on to redo it all.
    std::vector<std::string> texts;
    while (history.CanUndo())
    {
        EXPECT_TRUE(history.Undo(editor));
        texts.push_back(editor.text.utf8_string());
    }
    return texts;
}

using Texts = std::vector<std::string>;
} // namespace

TEST(EditHistoryTest, EditsMakeTheStepsAUserExpects)
{
    const struct
    {
        const char* what;
        std::function<void(Editor&)> edit;
        // The texts UndoAll must give. For the first case the steps are "one ", "two\n" and
        // "three", so undoing leaves "one two\n", then "one ", then nothing.
        Texts undos;
    } cases[] = {
        {"typing breaks where a word begins",
         [](Editor& e) { e.Type("one two\nthree"); },
         {"one two\n", "one ", ""}},
        {"a pause breaks typing",
         [](Editor& e)
         {
             e.Type("abc");
             e.Wait(1500ms);
             e.Type("def");
         },
         {"abc", ""}},
        {"a caret jump breaks typing, even back to where it was",
         [](Editor& e)
         {
             e.Type("abc");
             e.MoveTo(0);
             e.MoveTo(3);
             e.Type("def");
         },
         {"abc", ""}},
        {"typing elsewhere is a new step",
         [](Editor& e)
         {
             e.Type("abc");
             e.MoveTo(0);
             e.Type("x");
         },
         {"abc", ""}},
        {"backspace and delete run until a word begins",
         [](Editor& e)
         {
             // The seven backspaces make two steps, "two" with the space before it and then "one",
             // leaving " three". The two deletes make two more, the space and then the "t",
             // because a word begins between them.
             e.Replace("one two three");
             e.MoveTo(7);
             e.Backspace(7);
             e.Delete(2);
         },
         {"three", " three", "one three", "one two three", ""}},
        {"a paste, a replaced selection and a cut are one step each",
         [](Editor& e)
         {
             e.Replace("hello world");
             e.MoveTo(6, 11);
             // The key typed over "world" is a step of its own, so "YZ" does not join it: undoing
             // gives "hello X" before "hello world".
             e.Type("X");
             e.Type("YZ");
             e.MoveTo(0, 5);
             e.Cut();
             e.Replace("big paste");
         },
         {" XYZ", "hello XYZ", "hello X", "hello world", ""}},
        {"switching from typing to deleting is a new step",
         [](Editor& e)
         {
             e.Type("abc");
             e.Backspace();
             e.Type("d");
         },
         {"ab", "abc", ""}},
    };
    for (const auto& c : cases)
    {
        EditHistory history;
        Editor editor(history);
        c.edit(editor);
        const wxString edited = editor.text;
        EXPECT_EQ(c.undos, UndoAll(history, editor)) << c.what;
        while (history.CanRedo())
            EXPECT_TRUE(history.Redo(editor)) << c.what;
        EXPECT_EQ(edited, editor.text) << c.what;
    }
}

TEST(EditHistoryTest, UndoSelectsWhatWasSelectedBeforeAndRedoWhatWasSelectedAfter)
{
    EditHistory history;
    Editor editor(history);
    editor.Replace("hello world");
    editor.MoveTo(6, 11);
    // Only the "t" replaces the selection; "here" is a separate run, which the first undo takes
    // off, leaving the caret at 7.
    editor.Type("there");
    ASSERT_TRUE(history.Undo(editor)); // the typing after the replacement
    EXPECT_EQ("hello t", editor.text);
    EXPECT_EQ(7, editor.selection.from);
    EXPECT_EQ(7, editor.selection.to);
    ASSERT_TRUE(history.Undo(editor)); // the replaced selection comes back selected
    EXPECT_EQ("hello world", editor.text);
    EXPECT_EQ(6, editor.selection.from);
    EXPECT_EQ(11, editor.selection.to);
    ASSERT_TRUE(history.Redo(editor));
    EXPECT_EQ("hello t", editor.text);
    EXPECT_EQ(7, editor.selection.from);
    EXPECT_EQ(7, editor.selection.to);
}

TEST(EditHistoryTest, ANewEditAfterUndoDropsTheRedoAndStartsItsOwnStep)
{
    EditHistory history;
    Editor editor(history);
    editor.Type("abc");
    ASSERT_TRUE(history.Undo(editor));
    editor.Type("x");
    EXPECT_FALSE(history.CanRedo());
    EXPECT_FALSE(history.Redo(editor));
    // A single step is left, back to the empty text: "x" has neither joined the undone "abc" nor
    // kept it.
    EXPECT_EQ(Texts{""}, UndoAll(history, editor));
}

TEST(EditHistoryTest, ATextChangedBehindItsBackIsLeftAloneAndTheHistoryForgotten)
{
    EditHistory history;
    Editor editor(history);
    editor.Replace("hello");
    editor.Replace(" world");
    // Assigned without a report, so " world" is no longer found where the history recorded it.
    editor.text = "something else entirely";
    EXPECT_FALSE(history.Undo(editor));
    EXPECT_EQ("something else entirely", editor.text);
    EXPECT_FALSE(history.CanUndo());
    EXPECT_FALSE(history.CanRedo());
}

TEST(EditHistoryTest, TheOldestStepsGoFirstAndTheNewestAlwaysStays)
{
    {
        SCOPED_TRACE("a cap on steps");
        // Five pastes with room for three steps: the first two can no longer be undone, so undoing
        // stops at "a1b2".
        EditHistory history(1000, 3);
        Editor editor(history);
        for (const char* paste : {"a1", "b2", "c3", "d4", "e5"})
            editor.Replace(paste);
        EXPECT_EQ((Texts{"a1b2c3d4", "a1b2c3", "a1b2"}), UndoAll(history, editor));
    }
    {
        SCOPED_TRACE("a cap on characters, typing included");
        // With room for ten characters, 4 + 4 + 3 = 11 is one too many, so the step for "1234"
        // goes and undoing stops at that text. The later paste of 28 characters is over the cap by
        // itself, yet it stays undoable.
        EditHistory history(10, 1000);
        Editor editor(history);
        editor.Replace("1234");
        editor.Replace("5678");
        editor.Type("abc");
        EXPECT_EQ((Texts{"12345678", "1234"}), UndoAll(history, editor));
        editor.Replace("far more than ten characters");
        EXPECT_EQ(Texts{"1234"}, UndoAll(history, editor));
    }
    {
        SCOPED_TRACE("the default room: a long paste, then typing");
        EditHistory history;
        Editor editor(history);
        const std::string paste(500 * 1000, 'x');
        editor.Replace(paste);
        editor.Type("a");
        const Texts undos = UndoAll(history, editor);
        ASSERT_EQ(2u, undos.size()) << "the letter, then the paste";
        // Compared inside EXPECT_TRUE, so a failure does not print half a million characters as
        // EXPECT_EQ would.
        EXPECT_TRUE(undos[0] == paste) << "the letter comes off first";
        EXPECT_EQ("", undos[1]);
    }
}

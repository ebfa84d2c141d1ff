#pragma once

#include "storage/DataFile.h"

#include <wx/string.h>

#include <chrono>
#include <cstddef>
#include <deque>
#include <vector>

/// The text an edit history undoes and redoes its steps on.
class EditTarget
{
public:
    virtual ~EditTarget() = default;
    virtual wxString GetText() const = 0;
    virtual void Insert(long pos, const wxString& text) = 0;
    virtual void Remove(long from, long to) = 0;
    /// Selects from `from` to `to`, with the caret at `to`.
    virtual void Select(long from, long to) = 0;
};

/// The undo and redo history of one text, in the steps a user expects: a run of typing (or of
/// deleting key by key) is one step until a word begins, the user pauses or the caret jumps;
/// every other edit (a paste, a cut, a replaced selection) is a step of its own. Positions
/// count characters. The history holds at most `maxSteps` steps and about `maxChars`
/// characters of edited text; the oldest steps go first, the newest always stays.
///
/// The default room holds two steps that each replace a whole note with another, so that a
/// paste of the longest text a note keeps stays undoable after the typing that follows it.
class EditHistory
{
public:
    using Clock = std::chrono::steady_clock;

    struct Selection
    {
        long from = 0;
        long to = 0;
    };

    explicit EditHistory(size_t maxChars = 4 * largestNoteText, size_t maxSteps = 1000);

    /// The user begins an edit while `before` is selected.
    void BeginEdit(Selection before, Clock::time_point when);
    void Inserted(long pos, const wxString& text);
    void Removed(long pos, const wxString& text);
    /// The edit is complete and left `after` selected.
    void EndEdit(Selection after);
    /// The next edit starts a step of its own.
    void BreakRun();
    void Clear();

    bool CanUndo() const;
    bool CanRedo() const;
    /// Reverts the newest step on `target` and selects what was selected before it. A target
    /// whose text no longer fits the history (it changed outside it) is left alone and the
    /// history is cleared; the result is then false.
    bool Undo(EditTarget& target);
    /// Repeats the newest undone step, as Undo does in reverse.
    bool Redo(EditTarget& target);

private:
    struct Change
    {
        bool inserted = false;
        long pos = 0;
        wxString text;
    };

    enum class Kind
    {
        Typing,
        Backspace,
        ForwardDelete,
        Other
    };

    struct Step
    {
        std::vector<Change> changes;
        Selection before;
        Selection after;
        Kind kind = Kind::Other;
        Clock::time_point last;
        bool open = false; ///< the next edit of the same kind may join it
    };

    Kind KindOf(const Step& edit) const;
    bool Joins(const Step& edit) const;
    void Join(const Step& edit);
    void Trim();
    size_t CharsOf(const Step& step) const;
    bool Apply(EditTarget& target, const Step& step, bool reverse);

    size_t maxChars;
    size_t maxSteps;
    std::deque<Step> done;
    std::deque<Step> undone;
    size_t chars = 0;
    bool editing = false;
    Step edit;
};

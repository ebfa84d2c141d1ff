/*
 * Groups the insertions and removals reported between BeginEdit() and EndEdit() into steps, and
 * replays them on an EditTarget. EndEdit() either joins a one-character edit to the last step or
 * adds a new one; Undo() and Redo() move steps between done and undone. The count in chars covers
 * the text of both lists, so moving a step leaves it alone, while adding, joining or dropping one
 * must adjust it.
 */
#include "note/EditHistory.h"

#include <wx/crt.h>

#include <algorithm>

namespace
{
// Typing that stops for longer than this starts a new step when it goes on.
constexpr std::chrono::milliseconds pause(1000);

bool IsSpace(wxUniChar c)
{
    return wxIsspace(c) != 0;
}
} // namespace

EditHistory::EditHistory(size_t maxChars, size_t maxSteps) : maxChars(maxChars), maxSteps(maxSteps)
{
}

void EditHistory::BeginEdit(Selection before, Clock::time_point when)
{
    editing = true;
    edit = Step();
    edit.before = before;
    edit.last = when;
}

void EditHistory::Inserted(long pos, const wxString& text)
{
    if (editing && !text.empty())
        edit.changes.push_back(Change{true, pos, text});
}

void EditHistory::Removed(long pos, const wxString& text)
{
    if (editing && !text.empty())
        edit.changes.push_back(Change{false, pos, text});
}

void EditHistory::EndEdit(Selection after)
{
    if (!editing)
        return;
    editing = false;
    // An edit that changed nothing returns before the redo steps are dropped.
    if (edit.changes.empty())
        return;
    for (const Step& step : undone)
        chars -= CharsOf(step);
    undone.clear();
    edit.after = after;
    edit.kind = KindOf(edit);
    if (Joins(edit))
        Join(edit);
    else
    {
        edit.open = edit.kind != Kind::Other;
        chars += CharsOf(edit);
        done.push_back(std::move(edit));
    }
    Trim();
}

void EditHistory::BreakRun()
{
    if (!done.empty())
        done.back().open = false;
}

void EditHistory::Clear()
{
    done.clear();
    undone.clear();
    chars = 0;
}

bool EditHistory::CanUndo() const
{
    return !done.empty();
}

bool EditHistory::CanRedo() const
{
    return !undone.empty();
}

bool EditHistory::Undo(EditTarget& target)
{
    if (done.empty())
        return false;
    if (!Apply(target, done.back(), true))
    {
        // The text no longer matches what the step recorded. Older steps build on the same
        // positions, so the whole history goes.
        Clear();
        return false;
    }
    Step step = std::move(done.back());
    done.pop_back();
    target.Select(step.before.from, step.before.to);
    step.open = false;
    undone.push_back(std::move(step));
    // The step now last may still be open; closing it keeps new typing from joining a run that was
    // made before the undo.
    BreakRun();
    return true;
}

bool EditHistory::Redo(EditTarget& target)
{
    if (undone.empty())
        return false;
    if (!Apply(target, undone.back(), false))
    {
        Clear();
        return false;
    }
    Step step = std::move(undone.back());
    undone.pop_back();
    target.Select(step.after.from, step.after.to);
    done.push_back(std::move(step));
    return true;
}

// Positions tell the two deletions apart: with the caret at 5, Backspace removes the character at
// 4 and Delete the one at 5.
EditHistory::Kind EditHistory::KindOf(const Step& step) const
{
    // A replaced or deleted selection, a paste, a word deleted at once: a step of its own.
    if (step.before.from != step.before.to || step.changes.size() != 1 ||
        step.changes[0].text.length() != 1)
        return Kind::Other;
    const Change& change = step.changes[0];
    if (change.inserted)
        return Kind::Typing;
    if (change.pos == step.before.from - 1)
        return Kind::Backspace;
    if (change.pos == step.before.from)
        return Kind::ForwardDelete;
    return Kind::Other;
}

bool EditHistory::Joins(const Step& step) const
{
    if (step.kind == Kind::Other || done.empty())
        return false;
    const Step& run = done.back();
    // The pause is measured from the run's latest character, since Join() moves last forward; a
    // gap of exactly 1000 ms still joins.
    if (!run.open || run.kind != step.kind || step.last - run.last > pause)
        return false;
    const Change& so = run.changes[0];
    const Change& next = step.changes[0];
    const long end = so.pos + static_cast<long>(so.text.length());
    wxUniChar previous = so.text.Last();
    switch (step.kind)
    {
    case Kind::Typing:
        if (next.pos != end)
            return false;
        break;
    case Kind::Backspace:
        if (next.pos + 1 != so.pos)
            return false;
        previous = so.text[0];
        break;
    case Kind::ForwardDelete:
        // Text after the caret moves up with each deletion, so the next character goes from the
        // same position.
        if (next.pos != so.pos)
            return false;
        break;
    case Kind::Other:
        return false;
    }
    // A word that begins after a space begins a new step.
    return !(IsSpace(previous) && !IsSpace(next.text[0]));
}

void EditHistory::Join(const Step& step)
{
    Step& run = done.back();
    Change& so = run.changes[0];
    const Change& next = step.changes[0];
    // Backspace works leftwards: after "c" at 4, removing "b" at 3 makes the run "bc" at 3. The
    // run's before stays as it was, so undo puts the caret back where the run began.
    if (step.kind == Kind::Backspace)
    {
        so.pos = next.pos;
        so.text.insert(0, next.text);
    }
    else
        so.text += next.text;
    run.after = step.after;
    run.last = step.last;
    chars += next.text.length();
}

// Drops the oldest steps first but keeps the newest even if it alone exceeds maxChars, so a huge
// paste can still be undone.
void EditHistory::Trim()
{
    while (done.size() > 1 && (done.size() > maxSteps || chars > maxChars))
    {
        chars -= CharsOf(done.front());
        done.pop_front();
    }
}

size_t EditHistory::CharsOf(const Step& step) const
{
    size_t count = 0;
    for (const Change& change : step.changes)
        count += change.text.length();
    return count;
}

bool EditHistory::Apply(EditTarget& target, const Step& step, bool reverse)
{
    // Tried on a copy first, so that a text that no longer fits is never half changed.
    wxString text = target.GetText();
    std::vector<Change> changes = step.changes;
    // Each position holds for the text as the changes before it left it, so undo runs them
    // backwards with insert and remove swapped. Replacing "ab" at 2 with "x" is undone by removing
    // "x" at 2, then inserting "ab" there.
    if (reverse)
        std::reverse(changes.begin(), changes.end());
    for (Change& change : changes)
    {
        if (reverse)
            change.inserted = !change.inserted;
        const size_t length = change.text.length();
        if (change.pos < 0 || static_cast<size_t>(change.pos) > text.length())
            return false;
        const size_t pos = static_cast<size_t>(change.pos);
        // A removal must find exactly the recorded text at its position; anything else fails
        // before the target is touched.
        if (change.inserted)
            text.insert(pos, change.text);
        else if (text.compare(pos, length, change.text) == 0)
            text.erase(pos, length);
        else
            return false;
    }
    for (const Change& change : changes)
    {
        if (change.inserted)
            target.Insert(change.pos, change.text);
        else
            target.Remove(change.pos, change.pos + static_cast<long>(change.text.length()));
    }
    return true;
}

#include "note/UndoRecorder.h"

UndoRecorder::UndoRecorder(wxTextCtrl& text)
    : history(std::make_unique<EditHistory>()), buffer(text, *this)
{
}

UndoRecorder::~UndoRecorder() = default;

void UndoRecorder::UserActionBegins(std::chrono::steady_clock::time_point when)
{
    if (applying || userActionDepth++ > 0)
        return;
    Reconcile();
    history->BeginEdit(CurrentSelection(), when);
}

void UndoRecorder::UserActionEnds()
{
    if (applying || userActionDepth == 0 || --userActionDepth > 0)
        return;
    history->EndEdit(CurrentSelection());
}

void UndoRecorder::Inserting(long pos, const EditedText& inserted)
{
    if (applying)
        return;
    if (userActionDepth > 0)
    {
        history->Inserted(pos, inserted());
        userChanged = true;
    }
    else
        ProgramInserting(pos, inserted);
}

void UndoRecorder::Removing(long pos, const EditedText& removed)
{
    if (applying)
        return;
    if (userActionDepth > 0)
    {
        history->Removed(pos, removed());
        userChanged = true;
    }
    else
        ProgramRemoving(pos, removed);
}

void UndoRecorder::CaretMoved()
{
    // A caret that moves other than by an edit ends the run of typing.
    if (!applying && userActionDepth == 0)
        history->BreakRun();
}

bool UndoRecorder::CanUndo()
{
    Reconcile();
    return history->CanUndo();
}

bool UndoRecorder::CanRedo()
{
    Reconcile();
    return history->CanRedo();
}

void UndoRecorder::Undo()
{
    Reconcile();
    history->Undo(*this);
}

void UndoRecorder::Redo()
{
    Reconcile();
    history->Redo(*this);
}

bool UndoRecorder::TakeUserChange()
{
    const bool changed = userChanged;
    userChanged = false;
    return changed;
}

void UndoRecorder::AsOneEdit(const std::function<void()>& change)
{
    buffer.BeginUserAction();
    change();
    buffer.EndUserAction();
}

std::unique_ptr<EditHistory> UndoRecorder::TakeHistory()
{
    Reconcile();
    std::unique_ptr<EditHistory> taken = std::move(history);
    history = std::make_unique<EditHistory>();
    return taken;
}

void UndoRecorder::SetHistory(std::unique_ptr<EditHistory> taken)
{
    history = std::move(taken);
    // Whatever the program did to this control so far built the text the history belongs to.
    takenOut.reset();
    history->BreakRun();
}

wxString UndoRecorder::GetText() const
{
    return buffer.GetText();
}

void UndoRecorder::Insert(long pos, const wxString& inserted)
{
    applying = true;
    userChanged = true;
    buffer.Insert(pos, inserted);
    applying = false;
}

void UndoRecorder::Remove(long from, long to)
{
    applying = true;
    userChanged = true;
    buffer.Remove(from, to);
    applying = false;
}

void UndoRecorder::Select(long from, long to)
{
    applying = true;
    buffer.Select(from, to);
    applying = false;
    buffer.ScrollToCaret();
}

EditHistory::Selection UndoRecorder::CurrentSelection() const
{
    EditHistory::Selection selection;
    buffer.GetSelection(selection.from, selection.to);
    return selection;
}

void UndoRecorder::Reconcile()
{
    // Taken out and never put back: the text differs from the one the history was made on.
    if (takenOut)
        history->Clear();
    takenOut.reset();
}

bool UndoRecorder::HasHistory() const
{
    return history->CanUndo() || history->CanRedo();
}

// A program sets a text by taking all of it out and putting the new one in. The history is kept
// only when what goes in is what came out at the same place (the same value set again); nothing
// is read while there is no history to keep, as after a load.
void UndoRecorder::ProgramRemoving(long pos, const EditedText& removed)
{
    if (!HasHistory())
        return;
    if (takenOut)
    {
        history->Clear();
        takenOut.reset();
        return;
    }
    takenOut = TakenOut{pos, removed()};
}

void UndoRecorder::ProgramInserting(long pos, const EditedText& inserted)
{
    if (!HasHistory())
        return;
    const bool putBack = takenOut && takenOut->pos == pos && takenOut->text == inserted();
    takenOut.reset();
    if (putBack)
        history->BreakRun();
    else
        history->Clear();
}

#pragma once

#include "note/EditHistory.h"
#include "platform/TextBuffer.h"

#include <functional>
#include <memory>
#include <optional>

class wxTextCtrl;

/// Gives a multi-line text control the undo and redo that GTK's text view lacks: records the
/// user's edits of its buffer in an EditHistory, applies undo and redo to the buffer, and puts
/// Undo and Redo into the text's right-click menu. Changes the program makes (setting the
/// value) are not the user's: they are not recorded, and when they leave a different text the
/// history no longer fits and is forgotten.
class UndoRecorder : public EditTarget, private TextBufferListener
{
public:
    explicit UndoRecorder(wxTextCtrl& text);
    ~UndoRecorder() override;
    UndoRecorder(const UndoRecorder&) = delete;
    UndoRecorder& operator=(const UndoRecorder&) = delete;

    bool CanUndo();
    bool CanRedo();
    void Undo();
    void Redo();
    /// True once after each change of the text by the user's hand (an edit, an undo or redo),
    /// never for a change the program makes.
    bool TakeUserChange();
    /// Runs `change` as one edit of the user's, one step of the history.
    void AsOneEdit(const std::function<void()>& change);
    /// Hands the history over, for a control that takes this one's place with the same text.
    std::unique_ptr<EditHistory> TakeHistory();
    void SetHistory(std::unique_ptr<EditHistory> taken);

    const TextBuffer& Buffer() const { return buffer; }

    wxString GetText() const override;
    void Insert(long pos, const wxString& inserted) override;
    void Remove(long from, long to) override;
    void Select(long from, long to) override;

private:
    void UserActionBegins(std::chrono::steady_clock::time_point when) override;
    void UserActionEnds() override;
    void Inserting(long pos, const EditedText& inserted) override;
    void Removing(long pos, const EditedText& removed) override;
    void CaretMoved() override;
    bool CanUndoNow() override { return CanUndo(); }
    bool CanRedoNow() override { return CanRedo(); }

    EditHistory::Selection CurrentSelection() const;
    /// Called before the history is used: forgets it if the program changed the text since.
    void Reconcile();
    /// The program (not the user) is about to change the text.
    void ProgramInserting(long pos, const EditedText& inserted);
    void ProgramRemoving(long pos, const EditedText& removed);
    bool HasHistory() const;

    std::unique_ptr<EditHistory> history;
    TextBuffer buffer;
    int userActionDepth = 0;
    /// The history is changing the text itself: the buffer's reports are its own doing.
    bool applying = false;
    bool userChanged = false;
    /// What the program took out of the text and has not put back yet.
    struct TakenOut
    {
        long pos;
        wxString text;
    };
    std::optional<TakenOut> takenOut;
};

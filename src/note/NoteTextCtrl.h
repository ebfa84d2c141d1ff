#pragma once

#include "platform/LateStyle.h"

#include <wx/textctrl.h>

#include <memory>
#include <optional>
#include <string>
#include <string_view>

class EditHistory;
class TextSizeLimit;
class UndoRecorder;

/// The note's text area; every paste inserts plain text, edits can be undone and redone, and
/// the text never grows past what a note keeps in the data file.
///
/// The font and colours are the control's own, shown for all of its text, not wxTextCtrl's
/// default style: wx marks every insertion with a default style's tags, and GTK then looks for
/// the next tag change as far as the end of the text at every key. (wxTextCtrl's SetFont also
/// writes the whole text again to tag it.)
class NoteTextCtrl : public LateStyle<wxTextCtrl>
{
public:
    NoteTextCtrl(wxWindow* parent, wxWindowID id, const wxString& value, const wxPoint& pos,
                 const wxSize& size, long style, const wxValidator& validator,
                 const wxString& name);
    ~NoteTextCtrl() override;

    void Paste() override;
    /// Inserts the clipboard's text at the caret, replacing the selection.
    void PastePlainText();
    /// Inserts pasted text at the caret in place of the selection and scrolls the caret into
    /// view; every paste goes through here. Text that would take the note past its size is cut
    /// to fit, and the user is told.
    void InsertPastedText(const wxString& text);

    /// The text as the data file holds it: UTF-8, every line break a single LF. Read from the
    /// toolkit again only after the text changed, so that saving many notes costs what changed.
    std::string_view GetStoredText() const;
    /// The first `characters` characters of the text as the data file holds them, read now.
    std::string GetStoredStart(long characters) const;

    bool CanUndo() const override;
    bool CanRedo() const override;
    void Undo() override;
    void Redo() override;
    /// True once after each change of the text by the user's hand (an edit, an undo or redo),
    /// never for a change the program makes (a new value, a new font).
    bool TakeUserChange();
    /// Hands the undo history over to a control that takes this one's place with the same text.
    std::unique_ptr<EditHistory> TakeHistory();
    void SetHistory(std::unique_ptr<EditHistory> history);

private:
    void OnKeyDown(wxKeyEvent& event);
    void OnTextPaste(wxClipboardTextEvent& event);
    /// A typed insertion was refused: the note is full.
    void OnFull();

    // Before the undo recorder: it must never see an insertion the limit refuses.
    std::unique_ptr<TextSizeLimit> sizeLimit;
    std::unique_ptr<UndoRecorder> undo;
    /// The text with its line breaks made LF, as it was at the buffer's count of changes.
    mutable std::optional<unsigned long> lineFeedTextChanges;
    mutable std::string lineFeedText;
    /// The buffer's count of changes when the user was last told the note is full.
    std::optional<unsigned long> toldFullAt;
};

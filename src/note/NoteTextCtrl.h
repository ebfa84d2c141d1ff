#pragma once

#include <wx/textctrl.h>

/// The note's text area; every paste inserts plain text.
class NoteTextCtrl : public wxTextCtrl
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
    /// view; every paste goes through here.
    void InsertPastedText(const wxString& text);

private:
    void OnKeyDown(wxKeyEvent& event);
    void OnTextPaste(wxClipboardTextEvent& event);
};

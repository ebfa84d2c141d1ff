#include "note/NoteTextCtrl.h"

#include <wx/clipbrd.h>
#include <wx/dataobj.h>

NoteTextCtrl::NoteTextCtrl(wxWindow* parent, wxWindowID id, const wxString& value,
                           const wxPoint& pos, const wxSize& size, long style,
                           const wxValidator& validator, const wxString& name)
    : wxTextCtrl(parent, id, value, pos, size, style, validator, name)
{
    Bind(wxEVT_KEY_DOWN, &NoteTextCtrl::OnKeyDown, this);
    // GTK's own paste (Ctrl+V and the context menu's Paste) arrives here and never calls
    // Paste(); not skipping stops it from inserting formatted text.
    Bind(wxEVT_TEXT_PASTE, &NoteTextCtrl::OnTextPaste, this);
}

NoteTextCtrl::~NoteTextCtrl() = default;

void NoteTextCtrl::Paste()
{
    PastePlainText();
}

void NoteTextCtrl::PastePlainText()
{
    if (!wxTheClipboard->Open())
        return;
    if (wxTheClipboard->IsSupported(wxDataFormat(wxDF_TEXT)))
    {
        wxTextDataObject data(wxEmptyString);
        wxTheClipboard->GetData(data);
        WriteText(data.GetText());
    }
    wxTheClipboard->Close();
}

void NoteTextCtrl::OnKeyDown(wxKeyEvent& event)
{
    if (event.ControlDown() && event.GetKeyCode() == 'V')
    {
        PastePlainText();
        return;
    }
    // The text is the note's only control that takes the keyboard: focus navigation would
    // leave it nowhere, and GTK's own handling would insert a tab or select the whole text.
    if (event.GetKeyCode() == WXK_TAB)
        return;
    event.Skip();
}

void NoteTextCtrl::OnTextPaste(wxClipboardTextEvent&)
{
    PastePlainText();
}

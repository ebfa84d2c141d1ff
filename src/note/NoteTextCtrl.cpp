#include "note/NoteTextCtrl.h"

#include "note/EditHistory.h"
#include "note/UndoRecorder.h"

#include <wx/clipbrd.h>
#include <wx/dataobj.h>

NoteTextCtrl::NoteTextCtrl(wxWindow* parent, wxWindowID id, const wxString& value,
                           const wxPoint& pos, const wxSize& size, long style,
                           const wxValidator& validator, const wxString& name)
    : wxTextCtrl(parent, id, value, pos, size, style, validator, name),
      undo(std::make_unique<UndoRecorder>(*this))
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
        undo->AsOneEdit([&] { WriteText(data.GetText()); });
    }
    wxTheClipboard->Close();
}

bool NoteTextCtrl::CanUndo() const
{
    return undo->CanUndo();
}

bool NoteTextCtrl::CanRedo() const
{
    return undo->CanRedo();
}

void NoteTextCtrl::Undo()
{
    undo->Undo();
}

void NoteTextCtrl::Redo()
{
    undo->Redo();
}

bool NoteTextCtrl::TakeUserChange()
{
    return undo->TakeUserChange();
}

std::unique_ptr<EditHistory> NoteTextCtrl::TakeHistory()
{
    return undo->TakeHistory();
}

void NoteTextCtrl::SetHistory(std::unique_ptr<EditHistory> history)
{
    undo->SetHistory(std::move(history));
}

void NoteTextCtrl::OnKeyDown(wxKeyEvent& event)
{
    const int modifiers = event.GetModifiers();
    const int key = event.GetKeyCode();
    if (modifiers == wxMOD_CONTROL && key == 'Z')
    {
        Undo();
        return;
    }
    if ((modifiers == (wxMOD_CONTROL | wxMOD_SHIFT) && key == 'Z') ||
        (modifiers == wxMOD_CONTROL && key == 'Y'))
    {
        Redo();
        return;
    }
    if (event.ControlDown() && event.GetKeyCode() == 'V')
    {
        PastePlainText();
        return;
    }
    event.Skip();
}

void NoteTextCtrl::OnTextPaste(wxClipboardTextEvent&)
{
    PastePlainText();
}

#include "note/NoteTextCtrl.h"

#include "note/EditHistory.h"
#include "note/UndoRecorder.h"
#include "platform/ScrollBars.h"
#include "platform/TextBuffer.h"
#include "platform/TextSizeLimit.h"
#include "storage/DataFile.h"

#include <wx/clipbrd.h>
#include <wx/dataobj.h>
#include <wx/msgdlg.h>
#include <wx/utils.h>

#include <string>

namespace
{
/// The clipboard's plain text, in whichever of its text forms the clipboard offers; false when
/// it offers none. The clipboard must be open.
bool ReadClipboardText(wxString& text)
{
    // UTF8_STRING, then the old STRING. Programs in a UTF-8 locale often offer only the
    // first, or only a text/plain form, which wx's text object does not ask for.
    if (wxTheClipboard->IsSupported(wxDF_UNICODETEXT) || wxTheClipboard->IsSupported(wxDF_TEXT))
    {
        wxTextDataObject data;
        if (!wxTheClipboard->GetData(data))
            return false;
        text = data.GetText();
        return true;
    }
    for (const char* name : {"text/plain;charset=utf-8", "text/plain"})
    {
        const wxDataFormat format(name);
        if (!wxTheClipboard->IsSupported(format))
            continue;
        wxCustomDataObject data(format);
        if (!wxTheClipboard->GetData(data))
            return false;
        std::string bytes(static_cast<const char*>(data.GetData()), data.GetSize());
        // Some owners count a terminating zero in the text.
        while (!bytes.empty() && bytes.back() == '\0')
            bytes.pop_back();
        text = wxString::FromUTF8(bytes);
        return true;
    }
    return false;
}

/// The longest start of `text` whose UTF-8 takes at most `bytes`, cut between characters.
wxString FirstBytes(const wxString& text, std::size_t bytes)
{
    const wxScopedCharBuffer utf8 = text.utf8_str();
    if (utf8.length() <= bytes)
        return text;
    // Back from the cut to the first byte of a character.
    while (bytes > 0 && (static_cast<unsigned char>(utf8.data()[bytes]) & 0xC0) == 0x80)
        --bytes;
    return wxString::FromUTF8(utf8.data(), bytes);
}
} // namespace

NoteTextCtrl::NoteTextCtrl(wxWindow* parent, wxWindowID id, const wxString& value,
                           const wxPoint& pos, const wxSize& size, long style,
                           const wxValidator& validator, const wxString& name)
    : LateStyle(parent, id, value, pos, size, style, validator, name),
      sizeLimit(std::make_unique<TextSizeLimit>(*this, largestNoteText, [this] { OnFull(); })),
      undo(std::make_unique<UndoRecorder>(*this))
{
    // Without word wrap, the bar along the bottom is the only sign of text past the right edge.
    if (style & wxHSCROLL)
        KeepScrollBarsShown(*this);
    Bind(wxEVT_KEY_DOWN, &NoteTextCtrl::OnKeyDown, this);
    // GTK's own paste (Ctrl+V and the context menu's Paste) arrives here and never calls
    // Paste(); not skipping stops it from inserting formatted text.
    Bind(wxEVT_TEXT_PASTE, &NoteTextCtrl::OnTextPaste, this);
}

NoteTextCtrl::~NoteTextCtrl() = default;

void NoteTextCtrl::OnFull()
{
    // A key that would pass the limit is refused like a key in a full field, with a beep; the
    // first one since the text last changed says why too, once the key has been handled.
    wxBell();
    const unsigned long changes = undo->Buffer().Changes();
    if (toldFullAt == changes)
        return;
    toldFullAt = changes;
    CallAfter(
        [this]
        {
            wxMessageBox("A note holds at most 1 MB of text, and this note is full: nothing more "
                         "can be typed into it.",
                         "Norvale", wxOK | wxICON_INFORMATION, this);
        });
}

void NoteTextCtrl::Paste()
{
    PastePlainText();
}

void NoteTextCtrl::PastePlainText()
{
    if (!wxTheClipboard->Open())
        return;
    wxString text;
    const bool found = ReadClipboardText(text);
    wxTheClipboard->Close();
    if (found)
        InsertPastedText(text);
}

void NoteTextCtrl::InsertPastedText(const wxString& text)
{
    // What is saved is what the next start shows: a note keeps at most largestNoteText bytes.
    const wxString fitting = FirstBytes(text, sizeLimit->Room() + sizeLimit->SelectionSize());
    if (!fitting.empty())
    {
        undo->AsOneEdit([&] { WriteText(fitting); });
        // GTK keeps the view where it was unless it stood at the very end of the text.
        ShowPosition(GetInsertionPoint());
    }
    if (fitting.length() == text.length())
        return;
    const wxString told =
        fitting.empty()
            ? "A note holds at most 1 MB of text, and this note is full: nothing was pasted."
            : "A note holds at most 1 MB of text: only the first part of the pasted text fitted "
              "into this note.";
    wxMessageBox(told, "Norvale", wxOK | wxICON_INFORMATION, this);
}

std::string NoteTextCtrl::GetStoredStart(long characters) const
{
    std::string start = undo->Buffer().GetStart(characters);
    return start.find('\r') == std::string::npos ? start : NormaliseLineBreaks(std::move(start));
}

std::string_view NoteTextCtrl::GetStoredText() const
{
    const TextBuffer& buffer = undo->Buffer();
    const std::string_view text = buffer.GetUtf8();
    // GTK keeps a CR LF that was set or pasted as it is.
    if (text.find('\r') == std::string_view::npos)
        return text;
    if (lineFeedTextChanges != buffer.Changes())
    {
        lineFeedText = NormaliseLineBreaks(std::string(text));
        lineFeedTextChanges = buffer.Changes();
    }
    return lineFeedText;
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
    // The text is the note's only control that takes the keyboard: focus navigation would
    // leave it nowhere. Tab types a tab, as in every other notes program; Shift+Tab (and GTK's
    // own Ctrl+Tab) do nothing.
    if (event.GetKeyCode() == WXK_TAB)
    {
        if (modifiers == wxMOD_NONE)
            undo->AsOneEdit([this] { WriteText("\t"); });
        return;
    }
    event.Skip();
}

void NoteTextCtrl::OnTextPaste(wxClipboardTextEvent&)
{
    PastePlainText();
}

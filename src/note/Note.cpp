#include "note/Note.h"

#include "controls/FlatPaint.h"
#include "controls/ImageButton.h"
#include "note/CornerSizer.h"
#include "note/EditHistory.h"
#include "note/NoteEvents.h"
#include "note/NoteGeometry.h"
#include "note/NoteTextCtrl.h"
#include "note/Titlebar.h"
#include "platform/AssistiveTech.h"
#include "platform/BorderlessSize.h"
#include "platform/FrameAttributes.h"
#include "platform/IdleUpkeep.h"
#include "platform/PlaceTracker.h"

#include <wx/dcbuffer.h>
#include <wx/msgdlg.h>
#include <wx/settings.h>

#include <algorithm>

namespace
{
const long textStyle = wxTE_MULTILINE | wxNO_BORDER;
}

Note::Note()
    : LateStyle(nullptr, wxID_ANY, "Norvale", wxDefaultPosition, wxSize(248, 124),
                wxNO_BORDER | wxFRAME_NO_TASKBAR, "frame"),
      placeTracker(std::make_unique<PlaceTracker>(*this, [this] { Tell(notePlace); }))
{
    KeepBorderlessSize(*this);
    wordWrap = true;
    onTop = false;
    dirty = false;
    Centre(wxBOTH | wxCENTRE_ON_SCREEN);
    noteColour = defaultNoteColour;
    SetBackgroundColour(noteColour);
    // OnPaint covers every pixel, so nothing is erased before it.
    SetBackgroundStyle(wxBG_STYLE_PAINT);

    Bind(wxEVT_SIZE, &Note::OnSize, this);
    Bind(wxEVT_ACTIVATE, &Note::OnActivate, this);
    Bind(wxEVT_TEXT, &Note::OnTextUpdated, this);
    Bind(wxEVT_CLOSE_WINDOW, &Note::OnClose, this);
    Bind(wxEVT_PAINT, &Note::OnPaint, this);
    Bind(wxEVT_CHAR_HOOK, &Note::OnCharHook, this);

    const wxColour titleColour = defaultTitleColour;
    titlebar =
        new Titlebar(this, wxID_ANY, wxEmptyString, titleColour, wxPoint(noteMargin, noteMargin),
                     wxSize(222, stripHeight), 0, "staticText");
    titlebar->SetColour(titleColour);
    Bind(wxEVT_SIZE, &Titlebar::OnNoteSize, titlebar);

    rightGrip = new CornerSizer(this, wxID_ANY, wxPoint(0, 0), wxSize(5, 21), wxTRANSPARENT_WINDOW,
                                "staticText");
    rightGrip->SetBackgroundColour(titleColour);
    Bind(wxEVT_SIZE, &CornerSizer::OnNoteSize, rightGrip);

    bottomGrip = new CornerSizer(this, wxID_ANY, wxPoint(0, 0), wxSize(21, 5), wxTRANSPARENT_WINDOW,
                                 "staticText");
    bottomGrip->SetBackgroundColour(titleColour);
    Bind(wxEVT_SIZE, &CornerSizer::OnNoteSize, bottomGrip);
    for (CornerSizer* grip : {rightGrip, bottomGrip})
        DescribeToAssistiveTech(*grip, AccessibleRole::Grip, "Resize note", nullptr);

    textCtrl = new NoteTextCtrl(this, wxID_ANY, wxEmptyString, wxPoint(5, 22), wxSize(237, 97),
                                textStyle, wxDefaultValidator, "text");
    textCtrl->SetBackgroundColour(defaultNoteColour);

    SetSize(defaultNoteSize);
}

Note::~Note() = default;

bool Note::Show(bool show)
{
    if (show && !IsShown())
    {
        placeTracker->RequestPlace();
        ShowStyle();
        textCtrl->ShowStyle();
    }
    return wxFrame::Show(show);
}

bool Note::SendIdleEvents(wxIdleEvent&)
{
    RunIdleUpkeep(*this);
    return false;
}

wxPoint Note::GetPlace() const
{
    return placeTracker->Place();
}

void Note::Activate()
{
    textCtrl->SetFocus();
    Raise();
}

bool Note::ConfirmDelete()
{
    wxMessageDialog dialog(this, "Permanently delete\r\nthis sticky note?", "Delete?",
                           wxOK | wxCANCEL | wxICON_QUESTION);
    if (dialog.ShowModal() == wxID_OK)
        return true;
    Activate();
    return false;
}

void Note::SetColours(wxColour note, wxColour title)
{
    noteColour = note;
    SetBackgroundColour(noteColour);
    textCtrl->SetBackgroundColour(noteColour);
    titlebar->SetColour(title);
    bottomGrip->SetBackgroundColour(title);
    rightGrip->SetBackgroundColour(title);
    if (IsShown())
    {
        dirty = true;
        Tell(noteColours);
    }
}

wxColour Note::GetNoteColour() const
{
    return noteColour;
}

wxColour Note::GetTitleColour() const
{
    return titlebar->GetBackgroundColour();
}

void Note::SetOnTop(bool top)
{
    onTop = top;
    SetWindowStyleFlag(wxNO_BORDER | wxFRAME_NO_TASKBAR | (top ? wxSTAY_ON_TOP : 0));
    // A shown note's change has the application apply every note's style again; a hidden note,
    // one the start builds, takes its own alone: every note's again for each would make a start
    // with thousands of notes take the square of their time.
    if (IsShown())
    {
        dirty = true;
        Tell(noteOnTop);
    }
}

bool Note::GetOnTop() const
{
    return onTop;
}

void Note::SetWordWrap(bool wrap)
{
    // The loader sets every note's mode; rebuilding a text control costs as much as a note.
    if (wrap == wordWrap)
        return;
    const long style = wrap ? textStyle : textStyle | wxHSCROLL;
    const wxPoint position = textCtrl->GetPosition();
    const wxSize size = textCtrl->GetSize();
    const wxString value = textCtrl->GetValue();
    const wxColour background = textCtrl->GetBackgroundColour();
    const wxFont font = textCtrl->GetFont();
    const wxColour foreground = textCtrl->GetForegroundColour();
    std::unique_ptr<EditHistory> history = textCtrl->TakeHistory();

    delete textCtrl;
    textCtrl =
        new NoteTextCtrl(this, wxID_ANY, value, position, size, style, wxDefaultValidator, "text");
    textCtrl->SetHistory(std::move(history));
    textCtrl->SetBackgroundColour(background);
    textCtrl->SetFont(font);
    textCtrl->SetForegroundColour(foreground);
    // Typing goes on at the end of the text, not at its start.
    textCtrl->SetInsertionPointEnd();
    wordWrap = wrap;
    if (IsShown())
        Tell(noteWordWrap);
}

bool Note::GetWordWrap() const
{
    return wordWrap;
}

void Note::SetText(wxString text)
{
    textCtrl->Clear();
    textCtrl->SetValue(text);
    textCtrl->SetFocus();
    textCtrl->SetSelection(0, 0);
    Tell(noteText);
}

void Note::ShowText(const wxString& text)
{
    textCtrl->ChangeValue(text);
}

std::string_view Note::GetText() const
{
    return textCtrl->GetStoredText();
}

void Note::SetFontData(wxFontData data)
{
    ShowFontData(data);
    textCtrl->SetFocus();
    if (IsShown())
        Tell(noteFont);
}

void Note::ShowFontData(const wxFontData& data)
{
    textCtrl->SetFont(data.GetChosenFont());
    textCtrl->SetForegroundColour(wxColour(0, 0, 0));
    textCtrl->SetForegroundColour(data.GetColour());
    const wxSize size = textCtrl->GetSize();
    textCtrl->SetSize(size.x + 1, size.y + 1);
    textCtrl->SetSize(size.x, size.y);
    Refresh(true, nullptr);
}

wxFontData Note::GetFontData() const
{
    wxFontData data;
    data.SetInitialFont(textCtrl->GetFont());
    data.SetColour(textCtrl->GetForegroundColour());
    data.EnableEffects(true);
    return data;
}

void Note::OnSize(wxSizeEvent& event)
{
    const wxRect r = textCtrl->GetRect();
    const wxSize textSize(event.GetSize().x - r.x - 5, event.GetSize().y - r.y - 5);
    // GTK repeats the size event when a note is shown and the window manager maps it; only a
    // real change of size is a change to save.
    const bool resized = textSize != r.GetSize();
    textCtrl->SetSize(textSize);
    event.Skip();
    if (IsShown() && resized)
    {
        dirty = true;
        Tell(notePlace);
    }
}

void Note::OnActivate(wxActivateEvent& event)
{
    if (events)
        events->activated(*this, event.GetActive());
    // The popup or a dialog that took the activation took the pointer too, so the strip's
    // buttons get no leave or release event.
    if (!event.GetActive())
        titlebar->ShowButtonsAtRest();
    // Moving by the keys ends where the note stands when the keyboard goes elsewhere.
    if (!event.GetActive() && placedFrom)
        EndPlacingByKeys(true);
    if (!event.GetActive() && dirty)
    {
        if (events)
            events->left(*this);
        dirty = false;
    }
    event.Skip();
}

void Note::OnTextUpdated(wxCommandEvent& event)
{
    if (IsShown())
    {
        dirty = true;
        // The program rewrites the same text when the font or word wrap changes: only the
        // user's own edits are typing worth saving soon. (The event's control, not `textCtrl`:
        // a replacement control reports its first text before it is `textCtrl`.)
        auto* text = dynamic_cast<NoteTextCtrl*>(event.GetEventObject());
        if (text && text->TakeUserChange() && events)
            events->typed(*this);
    }
    event.Skip();
}

void Note::OnClose(wxCloseEvent& event)
{
    // A close the window manager asks for (Alt+F4, a taskbar's or pager's Close) means "close
    // this window" on every desktop, and a note closed is a note deleted: ask as the cross does.
    // The cross has asked already; its close cannot be vetoed.
    if (event.CanVeto() && !ConfirmDelete())
    {
        event.Veto();
        return;
    }
    if (events)
        events->closed(*this);
    else
        Destroy();
}

void Note::OnCharHook(wxKeyEvent& event)
{
    if (placedFrom && PlaceByKey(event))
        return;
    const int key = event.GetKeyCode();
    const int modifiers = event.GetModifiers();
    if (modifiers == wxMOD_CONTROL && key == 'F' && events && events->findRequested)
    {
        events->findRequested(*this);
        return;
    }
    if (modifiers == (wxMOD_CONTROL | wxMOD_SHIFT) && key == 'N' && events &&
        events->newNoteRequested)
    {
        events->newNoteRequested(*this);
        return;
    }
    if (modifiers == (wxMOD_CONTROL | wxMOD_SHIFT) && key == 'M')
    {
        placedFrom = wxRect(GetPlace(), GetSize());
        placedTo = *placedFrom;
        return;
    }
    // The keys that open a context menu open the note's options, below its menu button.
    if ((modifiers == wxMOD_SHIFT && key == WXK_F10) ||
        (modifiers == wxMOD_NONE && key == WXK_MENU))
    {
        OptionsRequested(titlebar->menuButton->GetScreenRect().GetBottomLeft() + wxPoint(0, 1),
                         true);
        return;
    }
    event.Skip();
}

bool Note::PlaceByKey(const wxKeyEvent& event)
{
    const int key = event.GetKeyCode();
    const int modifiers = event.GetModifiers();
    if (modifiers == wxMOD_NONE && (key == WXK_RETURN || key == WXK_NUMPAD_ENTER))
    {
        EndPlacingByKeys(true);
        return true;
    }
    if (modifiers == wxMOD_NONE && key == WXK_ESCAPE)
    {
        EndPlacingByKeys(false);
        return true;
    }
    int dx = 0;
    int dy = 0;
    switch (key)
    {
    case WXK_LEFT:
        dx = -keyStep;
        break;
    case WXK_RIGHT:
        dx = keyStep;
        break;
    case WXK_UP:
        dy = -keyStep;
        break;
    case WXK_DOWN:
        dy = keyStep;
        break;
    default:
        // Any other key ends it where the note stands, and goes on.
        if (key != WXK_SHIFT)
            EndPlacingByKeys(true);
        return key == WXK_SHIFT;
    }
    if (modifiers == wxMOD_NONE)
    {
        placedTo.Offset(dx, dy);
        Move(placedTo.GetPosition());
    }
    else if (modifiers == wxMOD_SHIFT)
    {
        // Never smaller than a note can be; a step that would go below stops at it.
        placedTo.width = std::max(placedTo.width + dx, std::min(placedTo.width, smallestNoteWidth));
        placedTo.height =
            std::max(placedTo.height + dy, std::min(placedTo.height, smallestNoteHeight));
        SetSize(placedTo.GetSize());
    }
    return true;
}

void Note::EndPlacingByKeys(bool keep)
{
    const wxRect from = *placedFrom;
    placedFrom.reset();
    if (!keep)
        SetSize(from);
    // Saved as a drag of the strip is, at its end.
    StripReleased();
}

void Note::Tell(unsigned values)
{
    if (events)
        events->changed(*this, values);
}

void Note::StripReleased()
{
    if (events)
        events->released(*this);
}

void Note::OptionsRequested(const wxPoint& at, bool byKeyboard)
{
    if (events)
        events->optionsRequested(*this, at, byKeyboard);
}

wxVisualAttributes Note::GetDefaultAttributes() const
{
    return FrameAttributes(*this);
}

void Note::OnPaint(wxPaintEvent&)
{
    wxAutoBufferedPaintDC dc(this);
    DrawBackground(dc);
    const wxColour title = titlebar->GetBackgroundColour();
    FillRect(dc, rightGrip->GetRect(), title);
    FillRect(dc, bottomGrip->GetRect(), title);
}

void Note::DrawBackground(wxDC& dc)
{
    wxColour colour = noteColour;
    if (!colour.IsOk())
        colour = wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE);
    FillRect(dc, wxRect(GetClientSize()), colour);
}

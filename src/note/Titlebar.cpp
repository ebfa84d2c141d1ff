#include "note/Titlebar.h"

#include "app/MainApp.h"
#include "controls/ColorButton.h"
#include "controls/ImageButton.h"
#include "images/XpmBitmap.h"
#include "images/delete.xpm.h"
#include "images/delete_hover.xpm.h"
#include "images/menu.xpm.h"
#include "note/Note.h"
#include "options/NoteMenu.h"

#include <wx/dcbuffer.h>
#include <wx/utils.h>

Titlebar::Titlebar(wxWindow* parent, wxWindowID id, const wxString& label, wxColour colour,
                   const wxPoint& pos, const wxSize& size, long style, const wxString& name)
    // A control with no border style would get GTK's themed frame.
    : wxControl(parent, id, pos, size, style | wxBORDER_NONE, wxDefaultValidator, name)
{
    SetLabel(label);
    // OnPaint covers every pixel, so nothing is erased before it.
    SetBackgroundStyle(wxBG_STYLE_PAINT);

    Bind(wxEVT_PAINT, &Titlebar::OnPaint, this);
    Bind(wxEVT_MOTION, &Titlebar::OnMotion, this);
    Bind(wxEVT_LEFT_DOWN, &Titlebar::OnLeftDown, this);
    Bind(wxEVT_LEFT_UP, &Titlebar::OnLeftUp, this);
    Bind(wxEVT_MOUSE_CAPTURE_LOST, &Titlebar::OnCaptureLost, this);

    deleteButton = new ImageButton(this, -1, XpmBitmap(delete_xpm), colour, wxPoint(200, 0),
                                   wxSize(16, 16), wxNO_BORDER);
    deleteButton->SetNormalImage(XpmBitmap(delete_xpm));
    deleteButton->SetHoverImage(XpmBitmap(delete_hover_xpm));
    deleteButton->SetPressedImage(XpmBitmap(delete_hover_xpm));
    deleteButton->Bind(wxEVT_LEFT_UP, &Titlebar::OnDeleteClick, this);

    menuButton = new ImageButton(this, -1, XpmBitmap(menu_xpm), colour, wxPoint(0, 0),
                                 wxSize(16, 16), wxNO_BORDER);
    menuButton->SetNormalImage(XpmBitmap(menu_xpm));
    menuButton->SetHoverImage(XpmBitmap(menu_xpm));
    menuButton->SetPressedImage(XpmBitmap(menu_xpm));
    menuButton->Bind(wxEVT_LEFT_UP, &Titlebar::OnMenuClick, this);
}

Titlebar::~Titlebar() = default;

void Titlebar::SetColour(wxColour colour)
{
    SetBackgroundColour(colour);
    deleteButton->SetColour(colour);
    menuButton->SetColour(colour);
}

void Titlebar::OnNoteSize(wxSizeEvent& event)
{
    SetSize(wxRect(GetPosition(), wxSize(event.GetSize().x - 10, GetSize().y)));
    const wxRect r = GetRect();
    deleteButton->Move(r.x + r.width - deleteButton->GetSize().x - 5, 0);
    event.Skip();
}

void Titlebar::ShowButtonsAtRest()
{
    deleteButton->ShowAtRest();
    menuButton->ShowAtRest();
}

wxVisualAttributes Titlebar::GetDefaultAttributes() const
{
    return NoteControlAttributes(*this);
}

bool Titlebar::SetBackgroundColour(const wxColour& colour)
{
    // OnPaint fills every pixel, so GTK never draws this window's background; the style
    // sheet wx would build for the colour costs every note time and memory for nothing.
    return wxWindowBase::SetBackgroundColour(colour);
}

void Titlebar::OnPaint(wxPaintEvent&)
{
    wxAutoBufferedPaintDC dc(this);
    PaintBackground(*this, dc);
}

void Titlebar::OnLeftDown(wxMouseEvent& event)
{
    pressed = true;
    captured = false;
    grabX = event.GetX();
    grabY = event.GetY();
    CaptureMouse();
    captured = true;
}

void Titlebar::OnMotion(wxMouseEvent& event)
{
    if (!event.LeftIsDown() || !captured)
        return;
    // The pointer's own screen position, not the event's: an event taken before the note's last
    // move reached the screen holds a position relative to where the note stood then, and the
    // note would run ahead of the pointer by that move.
    const wxPoint screen = wxGetMousePosition();
    if (!pressed)
        return;
    const wxPoint p = GetPosition();
    GetParent()->Move(screen.x - grabX - p.x, screen.y - grabY - p.y);
}

void Titlebar::OnLeftUp(wxMouseEvent&)
{
    EndDrag();
}

void Titlebar::OnCaptureLost(wxMouseCaptureLostEvent&)
{
    EndDrag();
}

void Titlebar::EndDrag()
{
    if (captured)
    {
        if (HasCapture())
            ReleaseMouse();
        wxGetApp().Changed(Change::NoteReleased);
    }
    captured = false;
    pressed = false;
}

void Titlebar::OnDeleteClick(wxMouseEvent&)
{
    Note* note = static_cast<Note*>(GetParent());
    if (note->ConfirmDelete())
        note->Close(true);
}

void Titlebar::OnMenuClick(wxMouseEvent& event)
{
    // This handler takes the button's release, so the button's own release handling, which
    // ends its pressed look, never runs; only the leave when the popup opens under the pointer
    // ends it. On a busy machine that leave can fail to come, and the button stayed drawn
    // pressed, in the colour it had then, after a swatch had recoloured the note.
    wxMouseEvent leave(wxEVT_LEAVE_WINDOW);
    menuButton->ProcessWindowEvent(leave);
    NoteMenu* menu =
        new NoteMenu(static_cast<Note*>(GetParent()), ClientToScreen(event.GetPosition()));
    menu->SetBackgroundColour(GetBackgroundColour());
    // Added to the popup's style rather than replacing it: GTK applies the taskbar flag at
    // run time, and without it the popup would get a taskbar entry.
    menu->SetWindowStyleFlag(menu->GetWindowStyleFlag() | wxSTAY_ON_TOP);
    menu->Show(true);
}

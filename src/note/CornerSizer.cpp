#include "note/CornerSizer.h"

#include "controls/ColorButton.h"

#include <wx/dcbuffer.h>
#include <wx/utils.h>

namespace
{
constexpr int minWidth = 80;
constexpr int minHeight = 45;
} // namespace

CornerSizer::CornerSizer(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size,
                         long style, const wxString& name)
    // A control with no border style would get GTK's themed frame.
    : wxControl(parent, id, pos, size, style | wxBORDER_NONE, wxDefaultValidator, name)
{
    SetCursor(wxCursor(wxCURSOR_SIZENWSE));
    // OnPaint covers every pixel, so nothing is erased before it.
    SetBackgroundStyle(wxBG_STYLE_PAINT);

    Bind(wxEVT_PAINT, &CornerSizer::OnPaint, this);
    Bind(wxEVT_MOTION, &CornerSizer::OnMotion, this);
    Bind(wxEVT_LEFT_DOWN, &CornerSizer::OnLeftDown, this);
    Bind(wxEVT_LEFT_UP, &CornerSizer::OnLeftUp, this);
    Bind(wxEVT_MOUSE_CAPTURE_LOST, &CornerSizer::OnCaptureLost, this);

    const wxSize parentSize = parent->GetSize();
    const wxSize own = GetSize();
    Move(parentSize.x - own.x, parentSize.y - own.y);
}

CornerSizer::~CornerSizer() = default;

void CornerSizer::OnNoteSize(wxSizeEvent& event)
{
    const wxRect pr = GetParent()->GetRect();
    const wxRect r = GetRect();
    Move(pr.width - r.width, pr.height - r.height);
    event.Skip();
}

wxVisualAttributes CornerSizer::GetDefaultAttributes() const
{
    return NoteControlAttributes(*this);
}

bool CornerSizer::SetBackgroundColour(const wxColour& colour)
{
    // OnPaint fills every pixel, so GTK never draws this window's background; the style
    // sheet wx would build for the colour costs every note time and memory for nothing.
    return wxWindowBase::SetBackgroundColour(colour);
}

void CornerSizer::OnPaint(wxPaintEvent&)
{
    wxAutoBufferedPaintDC dc(this);
    PaintBackground(*this, dc);
}

void CornerSizer::OnLeftDown(wxMouseEvent& event)
{
    pressed = true;
    const wxPoint screen = ClientToScreen(event.GetPosition());
    const wxRect pr = GetParent()->GetRect();
    offsetX = pr.x + pr.width - screen.x;
    offsetY = pr.y + pr.height - screen.y;
    CaptureMouse();
    captured = true;
}

void CornerSizer::OnMotion(wxMouseEvent& event)
{
    if (!event.LeftIsDown() || !captured)
        return;
    // The pointer's own screen position, not the event's: when a resize moves the grip under
    // a still pointer, GTK sends one more motion event with the position from before the
    // move, which would make the size run ahead of the pointer.
    const wxPoint screen = wxGetMousePosition();
    if (!pressed)
        return;
    wxWindow* parent = GetParent();
    const wxSize old = parent->GetSize();
    const wxPoint origin = parent->GetPosition();
    // The corner keeps its distance from the pointer: a move of the pointer by (dx, dy)
    // changes the size by exactly (dx, dy).
    const int width = offsetX + screen.x - origin.x;
    const int height = offsetY + screen.y - origin.y;
    parent->SetSize(width < minWidth ? old.x : width, height < minHeight ? old.y : height);
}

void CornerSizer::OnLeftUp(wxMouseEvent&)
{
    EndResize();
}

void CornerSizer::OnCaptureLost(wxMouseCaptureLostEvent&)
{
    EndResize();
}

void CornerSizer::EndResize()
{
    if (captured && HasCapture())
        ReleaseMouse();
    captured = false;
    pressed = false;
}

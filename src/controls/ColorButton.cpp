/*
 * Draws a flat button by hand and keeps its mouse state in two flags, hovered and pressed, from
 * which OnPaint picks the frame colour. Each mouse handler updates the flags, asks for a repaint
 * and skips the event, so that other handlers see it too. A click is a release alone; OnLeftDown
 * gives up the pointer grab so that the release goes to the window under the pointer.
 */
#include "controls/ColorButton.h"

#include "controls/FlatPaint.h"

#include <wx/dcbuffer.h>
#include <wx/dcmemory.h>

ColorButton::ColorButton(wxWindow* parent, wxWindowID id, const wxString& label, wxColour colour,
                         const wxPoint& pos, const wxSize& size, long style)
    : wxControl(parent, id, pos, size, style)
{
    SetLabel(label);
    SetBackgroundColour(colour);

    // A label without a given size makes the button fit its text, with 2 pixels to spare on each
    // side: a text of 60 by 13 gives 64 by 17.
    if (!label.empty() && size == wxDefaultSize)
    {
        // Measured in the memory context's own default font, not in the control's font.
        wxMemoryDC dc;
        wxSize extent = dc.GetTextExtent(label);
        SetInitialSize(extent + wxSize(4, 4));
    }

    // OnPaint covers every pixel, so nothing is erased before it.
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    Bind(wxEVT_PAINT, &ColorButton::OnPaint, this);
    Bind(wxEVT_ENTER_WINDOW, &ColorButton::OnEnterWindow, this);
    Bind(wxEVT_LEAVE_WINDOW, &ColorButton::OnLeaveWindow, this);
    Bind(wxEVT_LEFT_DOWN, &ColorButton::OnLeftDown, this);
    Bind(wxEVT_LEFT_UP, &ColorButton::OnLeftUp, this);
}

ColorButton::~ColorButton() = default;

void ColorButton::SetFrameColour(wxColour colour)
{
    frameColour = colour;
}

void ColorButton::SetHoverColour(wxColour colour)
{
    hoverFrameColour = colour;
}

void ColorButton::SetLabelOffset(int dx, int dy)
{
    labelOffsetX = dx;
    labelOffsetY = dy;
    Refresh();
}

// Runs the handlers before it returns, on this button and then up its parents; the result tells
// whether one of them took the event.
bool ColorButton::SendClickEvent()
{
    wxCommandEvent event(wxEVT_BUTTON, GetId());
    event.SetEventObject(this);
    return ProcessWindowEvent(event);
}

void ColorButton::OnPaint(wxPaintEvent&)
{
    wxAutoBufferedPaintDC dc(this);
    PaintBackground(*this, dc);

    const wxColour background = GetBackgroundColour();
    currentFrameColour = frameColour;
    // The first paint settles the hover colour: if none was set by then, the background is stored
    // as it, and the hovered frame blends in.
    if (!hoverFrameColour.IsOk())
        hoverFrameColour = background;
    if (hovered)
        currentFrameColour = hoverFrameColour;
    // Tested last, so pressed wins when both flags are set, as after entering with the button
    // held.
    if (pressed)
        currentFrameColour = pressedFrameColour;

    const wxSize size = GetClientSize();
    DrawFrame(dc, wxRect(size), currentFrameColour);

    const wxString label = GetLabel();
    if (label.empty())
        return;
    dc.SetFont(GetFont());
    dc.SetTextForeground(GetForegroundColour());
    dc.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
    const wxSize extent = dc.GetTextExtent(label);
    // In a client area of 11 by 11, a label of 5 by 9 with the offset (0, -1) is drawn at (3, 0).
    dc.DrawText(label, (size.x - extent.x) / 2 + labelOffsetX,
                (size.y - extent.y) / 2 + labelOffsetY);
}

void ColorButton::OnEnterWindow(wxMouseEvent& event)
{
    hovered = true;
    if (event.LeftIsDown())
        pressed = true;
    Refresh();
    event.Skip();
}

void ColorButton::OnLeaveWindow(wxMouseEvent& event)
{
    hovered = false;
    pressed = false;
    Refresh();
    event.Skip();
}

void ColorButton::OnLeftDown(wxMouseEvent& event)
{
    ReleasePressGrab(*this);
    hovered = false;
    pressed = true;
    Refresh();
    event.Skip();
}

void ColorButton::OnLeftUp(wxMouseEvent& event)
{
    hovered = true;
    pressed = false;
    // The handlers run here, with the flags already at hovered and not pressed; they must not
    // delete the button on the spot, since the lines below still use it.
    SendClickEvent();
    Refresh();
    event.Skip();
}

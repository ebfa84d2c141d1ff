/*
 * Paints frames and backgrounds as filled rectangles for the flat controls, which also share its
 * cached attributes and its way of ending a press grab.
 */
#include "controls/FlatPaint.h"

#include <wx/dc.h>
#include <wx/settings.h>

void FillRect(wxDC& dc, const wxRect& rect, const wxColour& colour)
{
    dc.SetBrush(wxBrush(colour, wxBRUSHSTYLE_SOLID));
    dc.SetPen(*wxTRANSPARENT_PEN);
    dc.DrawRectangle(rect);
}

void DrawFrame(wxDC& dc, const wxRect& rect, const wxColour& colour)
{
    FillRect(dc, wxRect(rect.x, rect.y, rect.width, 1), colour);
    // GetBottom and GetRight give the last row and column inside the rectangle: 15 for one that
    // starts at 0 and is 16 long.
    FillRect(dc, wxRect(rect.x, rect.GetBottom(), rect.width, 1), colour);
    FillRect(dc, wxRect(rect.x, rect.y, 1, rect.height), colour);
    FillRect(dc, wxRect(rect.GetRight(), rect.y, 1, rect.height), colour);
}

void PaintBackground(wxWindow& window, wxDC& dc)
{
    wxColour colour = window.GetBackgroundColour();
    if (!colour.IsOk())
        colour = wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE);
    FillRect(dc, wxRect(window.GetClientSize()), colour);
}

wxVisualAttributes NoteControlAttributes(const wxControl& control)
{
    // The qualified call skips the virtual override; ImageButton's would lead straight back into
    // this function.
    static const wxVisualAttributes attributes = control.wxControl::GetDefaultAttributes();
    return attributes;
}

void ReleasePressGrab(wxWindow& window)
{
    // Taking and dropping an explicit capture drops the implicit one with it.
    window.CaptureMouse();
    window.ReleaseMouse();
}

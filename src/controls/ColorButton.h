#pragma once

#include <wx/colour.h>
#include <wx/control.h>

/// A flat push button: a filled rectangle whose 1-pixel frame shows the normal, hovered and
/// pressed states, with an optional centred label. A release over it sends wxEVT_BUTTON.
class ColorButton : public wxControl
{
public:
    ColorButton(wxWindow* parent, wxWindowID id, const wxString& label, wxColour colour,
                const wxPoint& pos, const wxSize& size, long style);
    ~ColorButton() override;

    void SetFrameColour(wxColour colour);
    /// The frame colour while hovered; until it is set, hovering shows no frame.
    void SetHoverColour(wxColour colour);
    /// Shifts the centred label by (dx, dy) pixels.
    void SetLabelOffset(int dx, int dy);
    bool SendClickEvent();

    void OnEnterWindow(wxMouseEvent& event);
    void OnLeaveWindow(wxMouseEvent& event);

    bool IsHovered() const { return hovered; }
    bool IsPressed() const { return pressed; }
    /// The colour of the frame as last painted.
    wxColour PaintedFrameColour() const { return currentFrameColour; }
    /// The label's shift from the centre, in pixels.
    wxPoint LabelOffset() const { return wxPoint(labelOffsetX, labelOffsetY); }

private:
    bool hovered = false;
    bool pressed = false;
    wxColour currentFrameColour;
    wxColour frameColour{140, 140, 140};
    wxColour hoverFrameColour;
    wxColour pressedFrameColour{107, 107, 107};
    int labelOffsetX = 0;
    int labelOffsetY = 0;

    void OnPaint(wxPaintEvent& event);
    void OnLeftDown(wxMouseEvent& event);
    void OnLeftUp(wxMouseEvent& event);
};

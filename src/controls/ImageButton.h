#pragma once

#include <wx/bitmap.h>
#include <wx/colour.h>
#include <wx/control.h>

/// A flat button that paints a normal, hovered or pressed image over its background colour.
/// The hovered and pressed images are baked from their sources with a coloured 1-pixel frame.
/// It sends no command event: users bind wxEVT_LEFT_UP on it.
class ImageButton : public wxControl
{
public:
    ImageButton(wxWindow* parent, wxWindowID id, const wxBitmap& image, wxColour colour,
                const wxPoint& pos, const wxSize& size, long style);
    ~ImageButton() override;

    void SetNormalImage(wxBitmap image);
    void SetHoverImage(wxBitmap image);
    void SetPressedImage(wxBitmap image);
    /// Takes `colour` as background and re-derives the hovered and pressed images with it.
    void SetColour(wxColour colour);
    void BuildHoverImage();
    void BuildPressedImage();
    /// Shows the normal image. For when a popup, a dialog or the window manager took the
    /// pointer away, which leaves the button without its leave or release event.
    void ShowAtRest();

    wxBitmap normalImage;
    wxBitmap hoverImage;
    wxBitmap pressedImage;
    wxBitmap hoverSource;
    wxBitmap pressedSource;
    wxBitmap currentImage;

private:
    wxBitmap BuildImage(const wxBitmap& source, const wxColour& frame) const;
    void OnPaint(wxPaintEvent& event);
    void OnEraseBackground(wxEraseEvent& event);
    void OnEnterWindow(wxMouseEvent& event);
    void OnLeaveWindow(wxMouseEvent& event);
    void OnLeftDown(wxMouseEvent& event);
    void OnLeftUp(wxMouseEvent& event);
    void OnCaptureLost(wxMouseCaptureLostEvent& event);
};

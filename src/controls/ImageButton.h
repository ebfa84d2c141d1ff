#pragma once

#include <wx/bitmap.h>
#include <wx/colour.h>
#include <wx/control.h>

/// A flat button that paints a normal, hovered or pressed image over its background colour.
/// The hovered and pressed images are baked from their sources with a coloured 1-pixel frame
/// when they are first shown, and again only after their source or the colour has changed.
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
    /// Takes `colour` as background; the hovered and pressed images follow when next shown.
    void SetColour(wxColour colour);
    void BuildHoverImage();
    void BuildPressedImage();
    /// Shows the normal image. For when a popup, a dialog or the window manager took the
    /// pointer away, which leaves the button without its leave or release event.
    void ShowAtRest();
    /// Looked up once for all (see NoteControlAttributes).
    wxVisualAttributes GetDefaultAttributes() const override;
    /// Keeps the colour for OnPaint without giving GTK a style sheet for it.
    bool SetBackgroundColour(const wxColour& colour) override;

    wxBitmap normalImage;
    /// Empty until first needed, and again after its source or the colour changed.
    wxBitmap hoverImage;
    wxBitmap pressedImage;
    wxBitmap hoverSource;
    wxBitmap pressedSource;
    wxBitmap currentImage;

private:
    wxBitmap BuildImage(const wxBitmap& source, const wxColour& frame) const;
    const wxBitmap& HoverImage();
    const wxBitmap& PressedImage();
    void OnPaint(wxPaintEvent& event);
    void OnEnterWindow(wxMouseEvent& event);
    void OnLeaveWindow(wxMouseEvent& event);
    void OnLeftDown(wxMouseEvent& event);
    void OnLeftUp(wxMouseEvent& event);
    void OnCaptureLost(wxMouseCaptureLostEvent& event);
};

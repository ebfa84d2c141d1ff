/*
 * Shows one of several images, and currentImage says which: the mouse handlers and ShowAtRest set
 * it and ask for a repaint, and OnPaint draws it over the background. The hovered and pressed
 * images are caches that BuildImage bakes from a source bitmap. A null cache means it has to be
 * built, so the setters and SetColour only clear it, and HoverImage and PressedImage fill it on
 * demand.
 */
#include "controls/ImageButton.h"

#include "controls/FlatPaint.h"
#include "platform/InputMethod.h"

#include <wx/dcbuffer.h>
#include <wx/dcmemory.h>

namespace
{
constexpr int derivedSize = 16;
const wxColour hoverFrame(128, 128, 128);
const wxColour pressedFrame(213, 68, 68);
} // namespace

// currentImage is copied from normalImage, which must stay declared before it in the class, since
// members are initialised in the order of declaration.
ImageButton::ImageButton(wxWindow* parent, wxWindowID id, const wxBitmap& image, wxColour colour,
                         const wxPoint& pos, const wxSize& size, long style)
    : wxControl(parent, id, pos, size, style), normalImage(image), currentImage(normalImage)
{
    SkipInputMethod(*this);
    SetBackgroundColour(colour);
    // OnPaint covers every pixel, so nothing is erased before it.
    SetBackgroundStyle(wxBG_STYLE_PAINT);

    Bind(wxEVT_PAINT, &ImageButton::OnPaint, this);
    Bind(wxEVT_ENTER_WINDOW, &ImageButton::OnEnterWindow, this);
    Bind(wxEVT_LEAVE_WINDOW, &ImageButton::OnLeaveWindow, this);
    Bind(wxEVT_LEFT_DOWN, &ImageButton::OnLeftDown, this);
    Bind(wxEVT_LEFT_UP, &ImageButton::OnLeftUp, this);
    Bind(wxEVT_MOUSE_CAPTURE_LOST, &ImageButton::OnCaptureLost, this);
}

ImageButton::~ImageButton() = default;

// Replaces the shown image too, even a hovered or pressed one, but asks for no repaint.
void ImageButton::SetNormalImage(wxBitmap image)
{
    normalImage = image;
    currentImage = normalImage;
}

void ImageButton::SetHoverImage(wxBitmap image)
{
    hoverSource = image;
    // currentImage may still refer to the old bitmap; wxBitmap counts its references, so clearing
    // this one leaves the image on show intact.
    hoverImage = wxNullBitmap;
}

void ImageButton::SetPressedImage(wxBitmap image)
{
    pressedSource = image;
    pressedImage = wxNullBitmap;
}

void ImageButton::SetColour(wxColour colour)
{
    // False means the colour was already set, so the baked images still match and are kept.
    if (!SetBackgroundColour(colour))
        return;
    // Baked over the old colour. An image being shown stays until the next state change.
    hoverImage = wxNullBitmap;
    pressedImage = wxNullBitmap;
    Refresh();
}

void ImageButton::ShowAtRest()
{
    // Compares the shared bitmap data, not the pixels: a button already at rest is not painted
    // again.
    if (currentImage.IsSameAs(normalImage))
        return;
    currentImage = normalImage;
    Refresh();
}

wxVisualAttributes ImageButton::GetDefaultAttributes() const
{
    return NoteControlAttributes(*this);
}

bool ImageButton::SetBackgroundColour(const wxColour& colour)
{
    // OnPaint fills every pixel, so GTK never draws this window's background; the style
    // sheet wx would build for the colour costs every note time and memory for nothing.
    return wxWindowBase::SetBackgroundColour(colour);
}

void ImageButton::BuildHoverImage()
{
    hoverImage = BuildImage(hoverSource, hoverFrame);
}

void ImageButton::BuildPressedImage()
{
    pressedImage = BuildImage(pressedSource, pressedFrame);
}

wxBitmap ImageButton::BuildImage(const wxBitmap& source, const wxColour& frame) const
{
    // Without a source the state shows nothing but the background.
    if (!source.IsOk())
        return wxNullBitmap;
    wxBitmap image(derivedSize, derivedSize);
    wxMemoryDC dc(image);
    dc.SetBackground(wxBrush(GetBackgroundColour(), wxBRUSHSTYLE_SOLID));
    dc.Clear();
    dc.DrawBitmap(source, 0, 0, true);
    // Drawn after the source, so that the frame lies over the image's edge. In a client area of 16
    // by 16 it runs along rows and columns 0 and 15, the outermost of the bitmap.
    DrawFrame(dc, wxRect(GetClientSize()), frame);
    // Takes the bitmap out of the context, so that it is free to be drawn elsewhere once returned.
    dc.SelectObject(wxNullBitmap);
    return image;
}

const wxBitmap& ImageButton::HoverImage()
{
    // Without a source the image stays null, and each call tries again at little cost, as
    // BuildImage returns at once.
    if (!hoverImage.IsOk())
        BuildHoverImage();
    return hoverImage;
}

const wxBitmap& ImageButton::PressedImage()
{
    if (!pressedImage.IsOk())
        BuildPressedImage();
    return pressedImage;
}

void ImageButton::OnPaint(wxPaintEvent&)
{
    wxAutoBufferedPaintDC dc(this);
    PaintBackground(*this, dc);
    if (currentImage.IsOk())
        dc.DrawBitmap(currentImage, 0, 0, true);
}

void ImageButton::OnEnterWindow(wxMouseEvent& event)
{
    // A pointer dragged in with the left button held finds the button pressed, wherever the press
    // began.
    currentImage = event.LeftIsDown() ? PressedImage() : HoverImage();
    Refresh();
    event.Skip();
}

void ImageButton::OnLeaveWindow(wxMouseEvent& event)
{
    currentImage = normalImage;
    Refresh();
    event.Skip();
}

void ImageButton::OnLeftDown(wxMouseEvent& event)
{
    ReleasePressGrab(*this);
    currentImage = PressedImage();
    Refresh();
    event.Skip();
}

void ImageButton::OnLeftUp(wxMouseEvent& event)
{
    // After a release the pointer is still over the button, so it goes back to hovered and not to
    // rest.
    currentImage = HoverImage();
    Refresh();
    event.Skip();
}

void ImageButton::OnCaptureLost(wxMouseCaptureLostEvent&)
{
    // ReleasePressGrab captures the mouse for a moment at each press, and wx expects a window that
    // captures it to handle the loss. No release may follow, so the button goes to rest here.
    ShowAtRest();
}

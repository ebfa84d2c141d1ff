#include "controls/ImageButton.h"

#include "controls/ColorButton.h"

#include <wx/dcbuffer.h>
#include <wx/dcmemory.h>

namespace
{
constexpr int derivedSize = 16;
const wxColour hoverFrame(128, 128, 128);
const wxColour pressedFrame(213, 68, 68);
} // namespace

ImageButton::ImageButton(wxWindow* parent, wxWindowID id, const wxBitmap& image, wxColour colour,
                         const wxPoint& pos, const wxSize& size, long style)
    : wxControl(parent, id, pos, size, style), normalImage(image), currentImage(normalImage)
{
    SetBackgroundColour(colour);

    Bind(wxEVT_PAINT, &ImageButton::OnPaint, this);
    Bind(wxEVT_ERASE_BACKGROUND, &ImageButton::OnEraseBackground, this);
    Bind(wxEVT_ENTER_WINDOW, &ImageButton::OnEnterWindow, this);
    Bind(wxEVT_LEAVE_WINDOW, &ImageButton::OnLeaveWindow, this);
    Bind(wxEVT_LEFT_DOWN, &ImageButton::OnLeftDown, this);
    Bind(wxEVT_LEFT_UP, &ImageButton::OnLeftUp, this);
}

ImageButton::~ImageButton() = default;

void ImageButton::SetNormalImage(wxBitmap image)
{
    normalImage = image;
    currentImage = normalImage;
}

void ImageButton::SetHoverImage(wxBitmap image)
{
    hoverSource = image;
    BuildHoverImage();
}

void ImageButton::SetPressedImage(wxBitmap image)
{
    pressedSource = image;
    BuildPressedImage();
}

void ImageButton::SetColour(wxColour colour)
{
    SetBackgroundColour(colour);
    BuildPressedImage();
    BuildHoverImage();
    Refresh();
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
    DrawFrame(dc, wxRect(GetClientSize()), frame);
    dc.SelectObject(wxNullBitmap);
    return image;
}

void ImageButton::OnPaint(wxPaintEvent&)
{
    wxBufferedPaintDC dc(this);
    PaintBackground(*this, dc);
    if (currentImage.IsOk())
        dc.DrawBitmap(currentImage, 0, 0, true);
}

void ImageButton::OnEraseBackground(wxEraseEvent&) {}

void ImageButton::OnEnterWindow(wxMouseEvent& event)
{
    currentImage = hoverImage;
    if (event.LeftIsDown())
        currentImage = pressedImage;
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
    currentImage = pressedImage;
    Refresh();
    event.Skip();
}

void ImageButton::OnLeftUp(wxMouseEvent& event)
{
    currentImage = hoverImage;
    Refresh();
    event.Skip();
}

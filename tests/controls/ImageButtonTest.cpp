#include "controls/ImageButton.h"

#include "images/delete.xpm.h"
#include "images/delete_hover.xpm.h"
#include "images/menu.xpm.h"

#include "GuiTest.h"
#include "ScreenTest.h"

#include <gtest/gtest.h>
#include <wx/frame.h>
#include <wx/panel.h>

#include <cstdio>
#include <vector>

namespace
{
const wxColour strip(230, 230, 167);
const wxColour hoverFrame(128, 128, 128);
const wxColour pressedFrame(213, 68, 68);

class ImageButtonTest : public testing::Test
{
protected:
    void SetUp() override
    {
        frame = new wxFrame(nullptr, wxID_ANY, "image", wxPoint(100, 100), wxSize(200, 120),
                            wxNO_BORDER);
        panel = new wxPanel(frame);
        button = new ImageButton(panel, wxID_ANY, wxBitmap(delete_xpm), strip, wxPoint(10, 10),
                                 wxSize(16, 16), wxNO_BORDER);
        ShowOnScreen(frame);
        ParkPointer();
    }

    void TearDown() override
    {
        frame->Destroy();
        Flush();
    }

    void Send(wxEventType type, bool leftDown = false)
    {
        wxMouseEvent event(type);
        event.SetEventObject(button);
        event.m_leftDown = leftDown;
        button->ProcessWindowEvent(event);
    }

    wxFrame* frame = nullptr;
    wxPanel* panel = nullptr;
    ImageButton* button = nullptr;
};

// A derived image: 16 x 16, opaque, its outer ring in the frame colour, the source's
// transparent pixels in the background colour and its other pixels as they were.
void ExpectDerived(const wxBitmap& derived, const char* const* source, const wxColour& frame,
                   const wxColour& background)
{
    ASSERT_TRUE(derived.IsOk());
    EXPECT_EQ(wxSize(16, 16), derived.GetSize());
    EXPECT_EQ(nullptr, derived.GetMask());
    const wxImage image = derived.ConvertToImage();
    const wxImage original = wxBitmap(source).ConvertToImage();
    int width = 0, height = 0, colours = 0;
    ASSERT_EQ(3, sscanf(source[0], "%d %d %d", &width, &height, &colours));
    const char* const* rows = source + 1 + colours;
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
        {
            wxColour want = PixelAt(original, x, y);
            if (x == 0 || y == 0 || x == 15 || y == 15)
                want = frame;
            else if (rows[y][x] == '-')
                want = background;
            ASSERT_EQ(want, PixelAt(image, x, y)) << x << "," << y;
        }
}
} // namespace

// The hovered and pressed images are derived when first shown, over the background colour,
// and derived anew only after the colour or their source has changed.
TEST_F(ImageButtonTest, HoverAndPressedImagesAreFramedOverTheBackground)
{
    button->SetHoverImage(wxBitmap(delete_hover_xpm));
    button->SetPressedImage(wxBitmap(delete_hover_xpm));
    EXPECT_FALSE(button->hoverImage.IsOk());
    EXPECT_FALSE(button->pressedImage.IsOk());
    Send(wxEVT_ENTER_WINDOW);
    ExpectDerived(button->currentImage, delete_hover_xpm, hoverFrame, strip);
    Send(wxEVT_LEFT_DOWN, true);
    ExpectDerived(button->currentImage, delete_hover_xpm, pressedFrame, strip);

    const wxBitmap pressed = button->pressedImage;
    button->SetColour(strip);
    EXPECT_TRUE(button->pressedImage.IsSameAs(pressed));

    // The image on show stays until the state changes.
    const wxColour blue(110, 181, 210);
    button->SetColour(blue);
    EXPECT_EQ(blue, button->GetBackgroundColour());
    ExpectDerived(button->currentImage, delete_hover_xpm, pressedFrame, strip);
    Send(wxEVT_LEFT_UP);
    ExpectDerived(button->currentImage, delete_hover_xpm, hoverFrame, blue);
    Send(wxEVT_LEFT_DOWN, true);
    ExpectDerived(button->currentImage, delete_hover_xpm, pressedFrame, blue);

    button->SetHoverImage(wxBitmap(menu_xpm));
    Send(wxEVT_LEFT_UP);
    ExpectDerived(button->currentImage, menu_xpm, hoverFrame, blue);
}

TEST_F(ImageButtonTest, StatesChooseTheirImage)
{
    button->SetHoverImage(wxBitmap(delete_hover_xpm));
    button->SetPressedImage(wxBitmap(delete_hover_xpm));
    struct Case
    {
        const char* what;
        std::vector<std::pair<wxEventType, bool>> events;
        const wxBitmap& image;
    };
    const Case cases[] = {
        {"entered", {{wxEVT_ENTER_WINDOW, false}}, button->hoverImage},
        {"entered with the button held", {{wxEVT_ENTER_WINDOW, true}}, button->pressedImage},
        {"pressed", {{wxEVT_LEFT_DOWN, true}}, button->pressedImage},
        {"released", {{wxEVT_LEFT_DOWN, true}, {wxEVT_LEFT_UP, false}}, button->hoverImage},
        {"left", {{wxEVT_LEFT_DOWN, true}, {wxEVT_LEAVE_WINDOW, true}}, button->normalImage},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        button->SetNormalImage(wxBitmap(delete_xpm));
        for (const auto& [type, down] : c.events)
            Send(type, down);
        EXPECT_TRUE(button->currentImage.IsSameAs(c.image));
    }
}

// What the screen shows: the dark cross over the strip colour; hovered, the bright cross in
// a grey frame; pressed, in a red one.
TEST_F(ImageButtonTest, ScreenShowsEachStateOverTheBackground)
{
    button->SetHoverImage(wxBitmap(delete_hover_xpm));
    button->SetPressedImage(wxBitmap(delete_hover_xpm));

    wxImage shown = Capture(button);
    EXPECT_EQ(strip, PixelAt(shown, 0, 0));
    EXPECT_EQ(strip, PixelAt(shown, 8, 2));
    EXPECT_EQ(wxColour(132, 0, 0), PixelAt(shown, 3, 2));

    Send(wxEVT_ENTER_WINDOW);
    shown = Capture(button);
    EXPECT_EQ(hoverFrame, PixelAt(shown, 0, 0));
    EXPECT_EQ(hoverFrame, PixelAt(shown, 15, 15));
    EXPECT_EQ(strip, PixelAt(shown, 8, 2));
    EXPECT_EQ(wxColour(255, 0, 0), PixelAt(shown, 3, 2));

    Send(wxEVT_LEFT_DOWN, true);
    shown = Capture(button);
    EXPECT_EQ(pressedFrame, PixelAt(shown, 15, 0));

    // A new colour shows at once in the normal state, through the cross's mask.
    Send(wxEVT_LEAVE_WINDOW);
    const wxColour pink(230, 167, 167);
    button->SetColour(pink);
    shown = Capture(button);
    EXPECT_EQ(pink, PixelAt(shown, 0, 0));
    EXPECT_EQ(wxColour(132, 0, 0), PixelAt(shown, 3, 2));
}

// Without a hover source the hovered state shows nothing but the background.
TEST_F(ImageButtonTest, MissingHoverImageShowsTheBackground)
{
    button->SetColour(strip);
    Send(wxEVT_ENTER_WINDOW);
    EXPECT_FALSE(button->currentImage.IsOk());
    const wxImage shown = Capture(button);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            ASSERT_EQ(strip, PixelAt(shown, x, y)) << x << "," << y;
}

// A handler of the button's release that does not pass it on keeps the button's own from
// running: the pressed image stays.
TEST_F(ImageButtonTest, ALaterReleaseHandlerRunsFirst)
{
    button->SetHoverImage(wxBitmap(delete_hover_xpm));
    button->SetPressedImage(wxBitmap(delete_hover_xpm));
    int released = 0;
    button->Bind(wxEVT_LEFT_UP, [&](wxMouseEvent&) { ++released; });
    Send(wxEVT_LEFT_DOWN, true);
    Send(wxEVT_LEFT_UP);
    EXPECT_EQ(1, released);
    EXPECT_TRUE(button->currentImage.IsSameAs(button->pressedImage));
}

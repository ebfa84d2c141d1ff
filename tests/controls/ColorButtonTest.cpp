/*
 * Drives two neighbouring colour buttons in a borderless frame and checks their frame colours,
 * click events, sizes and label placement. Send hands made-up mouse events straight to a button,
 * so its state can be checked on the next line, while the real-pointer test moves the actual
 * pointer and waits for the effect. What a button draws is read back with Capture and compared
 * pixel by pixel. The frame is built anew for each test and owns the controls, so destroying it in
 * TearDown takes them along.
 */
#include "controls/ColorButton.h"

#include "GuiTest.h"
#include "ScreenTest.h"

#include <gtest/gtest.h>
#include <wx/dcmemory.h>
#include <wx/frame.h>
#include <wx/panel.h>

#include <vector>

namespace
{
const wxColour swatchColour(192, 255, 192);
// The fixture sets neither of these two frame colours on the button, so they stand for its
// defaults and must change here if those do.
const wxColour normalFrame(140, 140, 140);
const wxColour pressedFrame(107, 107, 107);

class ColorButtonTest : public testing::Test
{
protected:
    void SetUp() override
    {
        frame = new wxFrame(nullptr, wxID_ANY, "flat", wxPoint(100, 100), wxSize(200, 120),
                            wxNO_BORDER);
        panel = new wxPanel(frame);
        button = new ColorButton(panel, 7, "", swatchColour, wxPoint(10, 10), wxSize(24, 16),
                                 wxNO_BORDER);
        // The first button covers x 10 to 33 and this one starts at 38, in the same rows, so a
        // pointer can go from one to the other along a straight line.
        other =
            new ColorButton(panel, 8, "", *wxWHITE, wxPoint(38, 10), wxSize(24, 16), wxNO_BORDER);
        ShowOnScreen(frame);
        // A pointer resting over a button would add enter events of its own to the ones the tests
        // send.
        ParkPointer();
    }

    void TearDown() override
    {
        // Destroy only queues a top-level window for deletion, so the pointers held by the fixture
        // must not be used after this.
        frame->Destroy();
        Flush();
    }

    // Runs the handlers before it returns and leaves the real pointer where it is. The leftDown
    // flag is the button state the event reports, so a press, or an enter with the button held,
    // has to pass true.
    void Send(ColorButton* target, wxEventType type, bool leftDown = false)
    {
        wxMouseEvent event(type);
        event.SetEventObject(target);
        event.m_leftDown = leftDown;
        target->ProcessWindowEvent(event);
    }

    wxPoint Centre(wxWindow* window) const
    {
        // Screen coordinates, as the pointer calls need. For a 24 x 16 button the centre lies 12
        // right of and 8 below its corner.
        return window->GetScreenRect().GetPosition() + window->GetSize() / 2;
    }

    wxFrame* frame = nullptr;
    wxPanel* panel = nullptr;
    ColorButton* button = nullptr;
    ColorButton* other = nullptr;
};

// The ring of pixels on the control's edge, which must be one colour all round.
void ExpectFrame(const wxImage& image, const wxColour& colour, const wxColour& fill)
{
    const int w = image.GetWidth(), h = image.GetHeight();
    // The corners belong to both a row and a column and are checked twice, which does no harm.
    for (int x = 0; x < w; ++x)
    {
        EXPECT_EQ(colour, PixelAt(image, x, 0)) << x << ",0";
        EXPECT_EQ(colour, PixelAt(image, x, h - 1)) << x << "," << h - 1;
    }
    for (int y = 0; y < h; ++y)
    {
        EXPECT_EQ(colour, PixelAt(image, 0, y)) << "0," << y;
        EXPECT_EQ(colour, PixelAt(image, w - 1, y)) << w - 1 << "," << y;
    }
    // A wrong fill would fail at nearly each pixel, so ASSERT stops at the first one, while the
    // ring above reports all its mismatches. ASSERT leaves only this function, not the calling
    // test.
    for (int y = 1; y < h - 1; ++y)
        for (int x = 1; x < w - 1; ++x)
            ASSERT_EQ(fill, PixelAt(image, x, y)) << x << "," << y;
}
} // namespace

TEST_F(ColorButtonTest, EachStateShowsItsFrameColour)
{
    struct Case
    {
        const char* what;
        std::vector<std::pair<wxEventType, bool>> events; // type, left button down
        // The state expected after the last event. The flags are not opposites: entering with the
        // button held sets both, while a press after entering clears hovered. A release sets
        // hovered even with no enter event before it.
        bool hovered, pressed;
        wxColour frame;
    };
    const Case cases[] = {
        {"untouched", {}, false, false, normalFrame},
        // With no hover colour the hover frame is the fill: no frame is seen.
        {"entered", {{wxEVT_ENTER_WINDOW, false}}, true, false, swatchColour},
        {"entered with the button held", {{wxEVT_ENTER_WINDOW, true}}, true, true, pressedFrame},
        {"pressed",
         {{wxEVT_ENTER_WINDOW, false}, {wxEVT_LEFT_DOWN, true}},
         false,
         true,
         pressedFrame},
        {"pressed then left",
         {{wxEVT_LEFT_DOWN, true}, {wxEVT_LEAVE_WINDOW, true}},
         false,
         false,
         normalFrame},
        {"released", {{wxEVT_LEFT_DOWN, true}, {wxEVT_LEFT_UP, false}}, true, false, swatchColour},
        {"double-clicked", {{wxEVT_LEFT_DCLICK, true}}, false, false, normalFrame},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Leaving the button ends every state of the case before.
        Send(button, wxEVT_LEAVE_WINDOW);
        for (const auto& [type, down] : c.events)
            Send(button, type, down);
        EXPECT_EQ(c.hovered, button->IsHovered());
        EXPECT_EQ(c.pressed, button->IsPressed());
        ExpectFrame(Capture(button), c.frame, swatchColour);
        // The colour the button reports must agree with the one found on the screen.
        EXPECT_EQ(c.frame, button->PaintedFrameColour());
    }
}

TEST_F(ColorButtonTest, HoverColourTakesEffectAtTheNextPaint)
{
    Send(button, wxEVT_ENTER_WINDOW);
    ExpectFrame(Capture(button), swatchColour, swatchColour);
    // The pointer state does not change here: the new colour has to show although no further mouse
    // event arrives.
    button->SetHoverColour(*wxBLACK);
    ExpectFrame(Capture(button), *wxBLACK, swatchColour);
    Send(button, wxEVT_LEAVE_WINDOW);
    button->SetFrameColour(wxColour(1, 2, 3));
    ExpectFrame(Capture(button), wxColour(1, 2, 3), swatchColour);
}

// The click is tied to the release alone; a double click is two clicks.
TEST_F(ColorButtonTest, EveryReleaseOverTheButtonClicksIt)
{
    EventCounter clicks(button, wxEVT_BUTTON);
    int id = 0;
    wxObject* source = nullptr;
    // Handlers bound later run first in wxWidgets, so without Skip this one would keep the event
    // from those bound before it and from the parent windows.
    button->Bind(wxEVT_BUTTON,
                 [&](wxCommandEvent& event)
                 {
                     id = event.GetId();
                     source = event.GetEventObject();
                     event.Skip();
                 });

    Send(button, wxEVT_LEFT_DOWN, true);
    EXPECT_EQ(0, clicks.Count());
    Send(button, wxEVT_LEFT_UP);
    EXPECT_EQ(1, clicks.Count());
    // The id given to the button in SetUp.
    EXPECT_EQ(7, id);
    EXPECT_EQ(button, source);

    Send(button, wxEVT_LEFT_UP); // pressed elsewhere
    EXPECT_EQ(2, clicks.Count());

    // The order in which a double click arrives: the second press comes as LEFT_DCLICK, not as
    // LEFT_DOWN. Its two releases take the count from 2 to 4.
    for (wxEventType type : {wxEVT_LEFT_DOWN, wxEVT_LEFT_UP, wxEVT_LEFT_DCLICK, wxEVT_LEFT_UP})
        Send(button, type, type != wxEVT_LEFT_UP);
    EXPECT_EQ(4, clicks.Count());
}

// The click's command event climbs to the parents like a native button's.
TEST_F(ColorButtonTest, ClickReachesTheParent)
{
    // The counter listens on the panel, so it sees the click only if the event propagates up from
    // the button.
    EventCounter clicks(panel, wxEVT_BUTTON);
    Send(button, wxEVT_LEFT_UP);
    EXPECT_EQ(1, clicks.Count());
}

// With a real pointer: a press on one button and a release over another clicks the second;
// a release off both clicks neither.
TEST_F(ColorButtonTest, TheReleaseCountsWhereThePointerIs)
{
    EventCounter first(button, wxEVT_BUTTON);
    EventCounter second(other, wxEVT_BUTTON);

    MovePointer(Centre(button));
    PressLeft();
    EXPECT_TRUE(button->IsPressed());
    MovePointer(Centre(other));
    // Real events arrive in their own time, hence the wait. Leaving clears the first button's
    // pressed state, and entering with the button held sets the second's.
    EXPECT_TRUE(WaitFor("the press to move to the other button",
                        [&] { return other->IsPressed() && !button->IsPressed(); }));
    ReleaseLeft();
    EXPECT_TRUE(WaitFor("one click on the second button", [&] { return second.Count() == 1; }));
    EXPECT_EQ(0, first.Count());
    EXPECT_TRUE(other->IsHovered());
    EXPECT_FALSE(other->IsPressed());

    MovePointer(Centre(button));
    PressLeft();
    // The centre is at y 18 in the panel and both buttons end at y 25, so 40 further down is clear
    // of them.
    MovePointer(Centre(button) + wxPoint(0, 40));
    ReleaseLeft();
    EXPECT_EQ(0, first.Count());
    EXPECT_EQ(1, second.Count());
    EXPECT_FALSE(button->IsHovered());
    EXPECT_FALSE(button->IsPressed());
}

TEST_F(ColorButtonTest, DefaultSizeFollowsTheLabelInTheDefaultFont)
{
    for (const wxString label : {"Set Font", "norvale.app", "x"})
    {
        auto* sized = new ColorButton(panel, wxID_ANY, label, wxNullColour, wxPoint(0, 40),
                                      wxDefaultSize, wxNO_BORDER);
        // Set after construction, so this larger font must not alter the size already worked out.
        sized->SetFont(wxFont(20, wxFONTFAMILY_SWISS, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_BOLD));
        wxMemoryDC dc;
        // The DC was given no font and measures in its default one. The expected size is that
        // extent plus 4 pixels in each direction.
        EXPECT_EQ(dc.GetTextExtent(label) + wxSize(4, 4), sized->GetSize()) << label;
        sized->Destroy();
    }
    // A size given by the caller wins over the label's.
    auto* fixed = new ColorButton(panel, wxID_ANY, "Set Font", wxNullColour, wxPoint(0, 40),
                                  wxSize(72, 17), wxNO_BORDER);
    EXPECT_EQ(wxSize(72, 17), fixed->GetSize());
}

namespace
{
// The columns and rows where a label leaves ink on a plain fill.
wxRect InkBounds(const wxImage& image, const wxColour& fill)
{
    // The limits start inside out, so the first pixel of ink replaces all four.
    int left = image.GetWidth(), top = image.GetHeight(), right = -1, bottom = -1;
    // The outermost pixels hold the button's frame, which would otherwise count as ink.
    for (int y = 1; y < image.GetHeight() - 1; ++y)
        for (int x = 1; x < image.GetWidth() - 1; ++x)
            if (PixelAt(image, x, y) != fill)
            {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
    // Both corners are part of the rectangle: ink in columns 3 to 5 gives a width of 3.
    return wxRect(wxPoint(left, top), wxPoint(right, bottom));
}
} // namespace

// The label is centred with the odd pixel of the difference on the right and bottom, also
// when the label is larger than the control; the offset shifts it.
TEST_F(ColorButtonTest, LabelIsCentredWithTheOddPixelRightAndBelow)
{
    const wxFont font(9, wxFONTFAMILY_SWISS, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_BOLD);
    // Spaces widen the text box without ink, so a box larger than the control is not cut.
    const wxString label = "   I   ";
    wxMemoryDC dc;
    dc.SetFont(font);
    const wxSize extent = dc.GetTextExtent(label);

    // Where the ink sits inside the text box, found on a control whose size equals the extent.
    auto* probe = new ColorButton(panel, wxID_ANY, label, *wxWHITE, wxPoint(0, 40),
                                  extent + wxSize(2, 2), wxNO_BORDER);
    probe->SetFont(font);
    // Black on white makes the letter's pixels differ from the fill, which is how InkBounds finds
    // them.
    probe->SetForegroundColour(*wxBLACK);
    const wxRect reference = InkBounds(Capture(probe), *wxWHITE);
    ASSERT_FALSE(reference.IsEmpty());
    // The probe is 2 larger than the text each way, so the text box starts at 2 / 2 = 1. Taking
    // (1, 1) off leaves the ink's place within the box.
    const wxPoint inkInBox = reference.GetPosition() - wxPoint(1, 1);
    probe->Destroy();

    struct Case
    {
        wxSize size;
        wxPoint offset;
    };
    for (const Case& c : {Case{extent + wxSize(5, 7), {0, 0}}, Case{extent + wxSize(6, 8), {0, 0}},
                          Case{extent + wxSize(5, 7), {0, -1}}, Case{extent + wxSize(9, 3), {2, 1}},
                          Case{wxSize(extent.x - 5, extent.y - 3), {0, 0}}})
    {
        auto* centred =
            new ColorButton(panel, wxID_ANY, label, *wxWHITE, wxPoint(0, 40), c.size, wxNO_BORDER);
        centred->SetFont(font);
        centred->SetForegroundColour(*wxBLACK);
        centred->SetLabelOffset(c.offset.x, c.offset.y);
        // Integer division drops the half. With 5 and 7 to spare the box starts at 2 and 3,
        // leaving 3 on the right and 4 below. It also rounds towards zero for a control that is
        // too small: -5 gives -2, so the text sticks out 2 on the left and 3 on the right. The
        // offset is added after halving: 9 and 3 to spare with offset (2, 1) give 6 and 2.
        const wxPoint box((c.size.x - extent.x) / 2 + c.offset.x,
                          (c.size.y - extent.y) / 2 + c.offset.y);
        const wxRect ink = InkBounds(Capture(centred), *wxWHITE);
        EXPECT_EQ(box + inkInBox, ink.GetPosition())
            << c.size.x << "x" << c.size.y << " offset " << c.offset.x << "," << c.offset.y;
        centred->Destroy();
    }
}

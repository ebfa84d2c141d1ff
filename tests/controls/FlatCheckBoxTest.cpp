/*
 * Tests a check box made of two child windows, a small square that holds the tick and a label
 * beside it. Mouse events go to the children, and the tests check that the check box turns them
 * into one value, one wxEVT_CHECKBOX per release and a shared hover state shown by the square.
 * Send delivers made-up events at once; the real-pointer test waits for the system's events
 * instead. The fixture's frame owns the windows and is rebuilt for each test.
 */
#include "controls/FlatCheckBox.h"
#include "controls/ColorButton.h"

#include "GuiTest.h"
#include "ScreenTest.h"

#include <gtest/gtest.h>
#include <wx/frame.h>
#include <wx/generic/stattextg.h>
#include <wx/panel.h>

#include <string>
#include <vector>

namespace
{
class FlatCheckBoxTest : public testing::Test
{
protected:
    void SetUp() override
    {
        frame = new wxFrame(nullptr, wxID_ANY, "flat", wxPoint(100, 100), wxSize(200, 120),
                            wxNO_BORDER);
        panel = new wxPanel(frame);
        check =
            new FlatCheckBox(panel, 5, "Word Wrap", wxPoint(8, 66), wxSize(72, 13), wxNO_BORDER);
        ShowOnScreen(frame);
        ParkPointer();
    }

    void TearDown() override
    {
        frame->Destroy();
        Flush();
    }

    // The target is one of the two children, not the check box, since they cover the places where
    // a user clicks. The handlers have run by the time this returns.
    static void Send(wxWindow* target, wxEventType type, bool leftDown = false)
    {
        wxMouseEvent event(type);
        event.SetEventObject(target);
        event.m_leftDown = leftDown;
        target->ProcessWindowEvent(event);
    }

    static wxPoint Centre(wxWindow* window)
    {
        return window->GetScreenRect().GetPosition() + window->GetSize() / 2;
    }

    wxFrame* frame = nullptr;
    wxPanel* panel = nullptr;
    FlatCheckBox* check = nullptr;
};
} // namespace

TEST_F(FlatCheckBoxTest, SquareAndLabelTakeTheirPlaces)
{
    // The 11 pixel square is centred in the height of 13: (13 - 11) / 2 = 1. The label starts at
    // 15 and its width of 57 reaches the right edge at 72.
    EXPECT_EQ(wxRect(0, 1, 11, 11), check->box->GetRect());
    EXPECT_EQ(wxRect(15, 0, 57, 13), check->label->GetRect());
    EXPECT_EQ("Word Wrap", check->label->GetLabel());
    EXPECT_EQ(wxColour(255, 255, 255), check->box->GetBackgroundColour());
    EXPECT_TRUE(check->box->GetFont().GetWeight() == wxFONTWEIGHT_BOLD);
    EXPECT_EQ(9, check->box->GetFont().GetPointSize());
    // The tick is drawn one pixel above the centred position.
    EXPECT_EQ(-1, check->box->LabelOffset().y);

    // A larger label font does not grow the label area.
    check->SetLabelFont(wxFont(20, wxFONTFAMILY_SWISS, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_BOLD));
    // Lets pending events run first, so that a late layout would show up in the checks below.
    Flush();
    EXPECT_EQ(wxRect(15, 0, 57, 13), check->label->GetRect());
    // The label's font is not passed on to the square, whose tick keeps its own size.
    EXPECT_EQ(9, check->box->GetFont().GetPointSize());
}

TEST_F(FlatCheckBoxTest, SetValueTicksSilentlyAndAReleaseToggles)
{
    EventCounter clicks(check, wxEVT_CHECKBOX);
    std::vector<bool> seen;
    check->Bind(wxEVT_CHECKBOX,
                [&](wxCommandEvent& event)
                {
                    // Reading the value inside the handler proves that it has already changed when
                    // the event is sent.
                    seen.push_back(check->GetValue());
                    EXPECT_EQ(5, event.GetId());
                    EXPECT_EQ(check, event.GetEventObject());
                    // Passes the event on; without this the counter, bound earlier, would miss it.
                    event.Skip();
                });

    check->SetValue(true);
    EXPECT_TRUE(check->GetValue());
    // The tick is simply the square's label: "x" when set, empty when not.
    EXPECT_EQ("x", check->box->GetLabel());
    EXPECT_EQ(0, clicks.Count());

    Send(check->label, wxEVT_LEFT_DOWN, true); // a press alone does nothing
    EXPECT_EQ(0, clicks.Count());
    Send(check->label, wxEVT_LEFT_UP);
    EXPECT_EQ(1, clicks.Count());
    EXPECT_FALSE(check->GetValue());
    EXPECT_EQ("", check->box->GetLabel());

    // A double click is two releases: two toggles.
    for (wxEventType type : {wxEVT_LEFT_DOWN, wxEVT_LEFT_UP, wxEVT_LEFT_DCLICK, wxEVT_LEFT_UP})
        Send(check->box, type, type != wxEVT_LEFT_UP);
    EXPECT_EQ(3, clicks.Count());
    // Starting from true, the single release gives false and the double click's two releases give
    // true and then false. SetValue adds no entry.
    EXPECT_EQ((std::vector<bool>{false, true, false}), seen);
}

// On a release over the square the check box reacts first, then the square's own handling
// runs: its hover state and its own button event, which climbs unanswered to the parents.
TEST_F(FlatCheckBoxTest, CheckBoxEventComesBeforeTheSquaresOwn)
{
    std::vector<std::string> order;
    // Both handlers sit on the panel, so they also show that the two events climb out of the check
    // box, and one shared list records their order.
    panel->Bind(wxEVT_CHECKBOX, [&](wxCommandEvent&) { order.push_back("check box"); });
    panel->Bind(wxEVT_BUTTON, [&](wxCommandEvent& event)
                { order.push_back(event.GetEventObject() == check->box ? "square" : "other"); });
    Send(check->box, wxEVT_LEFT_DOWN, true);
    Send(check->box, wxEVT_LEFT_UP);
    EXPECT_EQ((std::vector<std::string>{"check box", "square"}), order);
    // The square sets its hover state in its own release handler, so this holds only if the check
    // box lets the mouse event go on to it.
    EXPECT_TRUE(check->box->IsHovered());
    EXPECT_FALSE(check->box->IsPressed());

    order.clear();
    // The label is no button: its release toggles the check box but sends no wxEVT_BUTTON.
    Send(check->label, wxEVT_LEFT_UP);
    EXPECT_EQ((std::vector<std::string>{"check box"}), order);
}

TEST_F(FlatCheckBoxTest, TheLabelLendsTheSquareItsHover)
{
    Send(check->label, wxEVT_ENTER_WINDOW);
    EXPECT_TRUE(check->box->IsHovered());
    EXPECT_FALSE(check->box->IsPressed());
    Send(check->label, wxEVT_LEAVE_WINDOW);
    EXPECT_FALSE(check->box->IsHovered());
    // Entering with the button held shows the square as pressed, just as if the pointer had come
    // onto the square itself.
    Send(check->label, wxEVT_ENTER_WINDOW, true);
    EXPECT_TRUE(check->box->IsPressed());
    Send(check->label, wxEVT_LEAVE_WINDOW, true);
    EXPECT_FALSE(check->box->IsPressed());
}

// With a real pointer: the label sees the pointer come and go; a press on the label and a
// release on the square toggles once; a release off the check box toggles nothing.
TEST_F(FlatCheckBoxTest, RealPointerTogglesOnTheReleaseWhereItFalls)
{
    EventCounter clicks(check, wxEVT_CHECKBOX);

    // The pointer is over the label here, yet it is the square that has to show the hover.
    MovePointer(Centre(check->label));
    EXPECT_TRUE(WaitFor("the check box to show the pointer over it",
                        [&] { return check->box->IsHovered(); }));
    ParkPointer();
    EXPECT_TRUE(WaitFor("the check box to show the pointer gone",
                        [&] { return !check->box->IsHovered(); }));

    MovePointer(Centre(check->label));
    PressLeft();
    EXPECT_EQ(0, clicks.Count());
    // The press began on the label; the square learns of it from entering with the button held.
    MovePointer(Centre(check->box));
    EXPECT_TRUE(
        WaitFor("the check box to show the press", [&] { return check->box->IsPressed(); }));
    ReleaseLeft();
    EXPECT_TRUE(WaitFor("one click", [&] { return clicks.Count() == 1; }));
    EXPECT_TRUE(check->GetValue());

    MovePointer(Centre(check->box));
    PressLeft();
    // Both centres lie at y 72 in the panel and the check box ends at 79, so 30 further down is
    // off the control but still inside the frame.
    MovePointer(Centre(check->box) + wxPoint(0, 30));
    ReleaseLeft();
    MovePointer(Centre(check->label));
    PressLeft();
    MovePointer(Centre(check->label) + wxPoint(0, 30));
    ReleaseLeft();
    // Two presses were let go outside, one begun on the square and one on the label, and neither
    // may change the count or the value.
    EXPECT_EQ(1, clicks.Count());
    EXPECT_TRUE(check->GetValue());
}

TEST_F(FlatCheckBoxTest, TheSquareShowsInkOnlyWhenTicked)
{
    check->SetValue(true);
    const wxImage ticked = Capture(check->box);
    int ink = 0;
    // Pixels 1 to 9 are the inside of the 11 pixel square; 0 and 10 belong to its frame.
    for (int y = 1; y < 10; ++y)
        for (int x = 1; x < 10; ++x)
            if (PixelAt(ticked, x, y) != *wxWHITE)
                ++ink;
    // A loose limit, 9 of 81 pixels or more, since the exact shape of the "x" depends on the font
    // and its smoothing.
    EXPECT_GT(ink, 8);
    check->SetValue(false);
    const wxImage empty = Capture(check->box);
    // Unticked, the inside must be pure white again, with nothing left of the old tick.
    for (int y = 1; y < 10; ++y)
        for (int x = 1; x < 10; ++x)
            ASSERT_EQ(*wxWHITE, PixelAt(empty, x, y)) << x << "," << y;
    // The middle of the left edge: the frame stays when the tick goes.
    EXPECT_EQ(wxColour(140, 140, 140), PixelAt(empty, 0, 5));
}

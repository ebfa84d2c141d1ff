/*
 * Drags a note by its two corner grips with a simulated pointer and compares the size the note
 * then takes. The drag tests press the left button at a grip's centre and give later pointer
 * places as offsets from that press, so the size wanted is the size at the press plus the offset.
 * A new size may reach the window a little after the pointer moves, so it is awaited with WaitFor,
 * while a size that must stay is compared at once.
 */
#include "note/CornerSizer.h"
#include "note/Note.h"

#include "GuiTest.h"
#include "NoteFixture.h"
#include "ScreenTest.h"

#include <gtest/gtest.h>

namespace
{
using CornerSizerTest = NoteFixture;
} // namespace

// Either grip: the lower-right corner follows the pointer exactly.
TEST_F(CornerSizerTest, DraggingAGripResizesBothWays)
{
    for (CornerSizer* grip : {note->rightGrip, note->bottomGrip})
    {
        // Taken anew for each grip, because the first round leaves the note at its last offset, 40
        // narrower and 33 taller.
        const wxSize before = note->GetSize();
        const wxPoint press = Centre(grip);
        MovePointer(press);
        PressLeft();
        EXPECT_TRUE(grip->IsDragging());
        for (const wxPoint delta : {wxPoint(30, 20), wxPoint(61, -9), wxPoint(-40, 33)})
        {
            // Offsets count from the press and do not add up: the second move wants 61 wider and 9
            // shorter, not 91 wider and 11 taller.
            MovePointer(press + delta);
            const wxSize want = before + wxSize(delta.x, delta.y);
            EXPECT_TRUE(WaitFor("the note to take the size wanted",
                                [&] { return note->GetSize() == want; }))
                << delta.x << "," << delta.y << ": " << note->GetSize().x << "x"
                << note->GetSize().y;
        }
        ReleaseLeft();
        EXPECT_FALSE(grip->IsDragging());
        EXPECT_EQ(notePlace, note->ClientToScreen(wxPoint(0, 0)));
    }
}

// Each dimension stops at its last value of the minimum or more, never at the minimum itself
// unless it got there, while the other dimension still follows the pointer.
TEST_F(CornerSizerTest, SizeStopsAtTheMinimumEachWayOnItsOwn)
{
    // The odd width matters: 201 - 6 * 20 = 81 and the next step would give 75, so no step lands
    // on the minimum of 80.
    note->SetSize(201, 100);
    ASSERT_TRUE(
        WaitFor("the note to be 201 x 100", [&] { return note->GetSize() == wxSize(201, 100); }));
    const wxPoint press = Centre(note->rightGrip);
    MovePointer(press);
    PressLeft();
    // Leftwards in steps of 6: the width runs 195, 189, ... and stops at 81.
    for (int step = 1; step <= 25; ++step)
        MovePointer(press + wxPoint(-6 * step, step));
    EXPECT_TRUE(
        WaitFor("the note to be 81 x 125", [&] { return note->GetSize() == wxSize(81, 125); }))
        << note->GetSize().x << "x" << note->GetSize().y;
    // Past both minimums at once: nothing changes; then the width follows again alone.
    MovePointer(press + wxPoint(-150, -100));
    EXPECT_EQ(wxSize(81, 125), note->GetSize());
    // A width of 201 - 90 = 111 is allowed again, while a height of 100 - 100 = 0 is still refused
    // and stays at 125.
    MovePointer(press + wxPoint(-90, -100));
    EXPECT_TRUE(
        WaitFor("the note to be 111 x 125", [&] { return note->GetSize() == wxSize(111, 125); }));
    MovePointer(press + wxPoint(-90, -40));
    EXPECT_TRUE(
        WaitFor("the note to be 111 x 60", [&] { return note->GetSize() == wxSize(111, 60); }));
    ReleaseLeft();
}

TEST_F(CornerSizerTest, PressWithoutMotionChangesNothingAndReleaseDoesNotSave)
{
    const wxSize before = note->GetSize();
    ForgetSaves();
    MovePointer(Centre(note->bottomGrip));
    PressLeft();
    ReleaseLeft();
    EXPECT_EQ(before, note->GetSize());
    EXPECT_FALSE(note->bottomGrip->IsDragging());

    MovePointer(Centre(note->bottomGrip));
    PressLeft();
    MovePointer(Centre(note->bottomGrip) + wxPoint(25, 25));
    ReleaseLeft();
    EXPECT_TRUE(WaitFor("the note to grow by the drag",
                        [&] { return note->GetSize() == before + wxSize(25, 25); }));
    EXPECT_FALSE(Saved());
}

TEST_F(CornerSizerTest, LosingTheCaptureEndsTheResize)
{
    const wxPoint press = Centre(note->rightGrip);
    MovePointer(press);
    PressLeft();
    ASSERT_TRUE(note->rightGrip->IsDragging());
    // Sent straight to the grip while the simulated button is still down, so the motion below
    // would resize the note if the drag had not ended.
    wxMouseCaptureLostEvent lost(note->rightGrip->GetId());
    note->rightGrip->ProcessWindowEvent(lost);
    EXPECT_FALSE(note->rightGrip->IsDragging());
    EXPECT_FALSE(note->rightGrip->HasCapture());
    const wxSize size = note->GetSize();
    MovePointer(press + wxPoint(40, 40));
    EXPECT_EQ(size, note->GetSize());
    ReleaseLeft();
}

// The grips are strips of the title colour that keep to the corner.
TEST_F(CornerSizerTest, GripsKeepToTheCornerInTheTitleColour)
{
    const wxSize size(260, 140);
    note->SetSize(size);
    ASSERT_TRUE(WaitFor("the note to take the size", [&] { return note->GetSize() == size; }));
    // In a note of 260 x 140 this strip starts at 260 - 5 = 255 and 140 - 21 = 119, the other one
    // at 260 - 21 = 239 and 140 - 5 = 135.
    EXPECT_EQ(wxRect(255, 119, 5, 21), note->rightGrip->GetRect());
    EXPECT_EQ(wxRect(239, 135, 21, 5), note->bottomGrip->GetRect());
    const wxColour title(230, 230, 167);
    for (CornerSizer* grip : {note->rightGrip, note->bottomGrip})
    {
        const wxImage shown = Capture(grip);
        for (int y = 0; y < shown.GetHeight(); ++y)
            for (int x = 0; x < shown.GetWidth(); ++x)
                ASSERT_EQ(title, PixelAt(shown, x, y)) << x << "," << y;
    }
}

/*
 * Checks where a new note and a second version of a note are put, using plain rectangles and no
 * windows. Both tests are tables of cases on a 1280 x 770 screen with notes of 200 x 100.
 */
#include "note/FreePlace.h"

#include <gtest/gtest.h>

#include <ostream>

// Stands in the global namespace like wxPoint, where GoogleTest finds it for failure messages.
void PrintTo(const wxPoint& point, std::ostream* out)
{
    *out << point.x << "," << point.y;
}

// Only a note at exactly the same point counts as in the way. Each step adds 22 both ways; from
// (1080, 670) the right edge would reach 1302, so the search goes on from (0, 0).
TEST(FreePlaceTest, ANewNoteStepsDownAndRightPastNotesAtItsPlaceAndStaysOnTheScreen)
{
    const wxRect screen(0, 0, 1280, 770);
    const wxSize size(200, 100);
    const struct
    {
        const char* what;
        wxPoint wanted;
        std::vector<wxPoint> taken;
        wxPoint expected;
    } cases[] = {
        {"no other note", {540, 335}, {}, {540, 335}},
        {"others elsewhere, one overlapping", {540, 335}, {{100, 100}, {541, 335}}, {540, 335}},
        {"one note there", {540, 335}, {{540, 335}}, {562, 357}},
        {"a cascade of three", {540, 335}, {{562, 357}, {540, 335}, {584, 379}}, {606, 401}},
        {"a gap in the cascade", {540, 335}, {{540, 335}, {584, 379}}, {562, 357}},
        {"the step would leave the screen", {1080, 670}, {{1080, 670}}, {0, 0}},
        {"and the corner is taken too", {1080, 670}, {{1080, 670}, {0, 0}}, {22, 22}},
        {"a cascade from the corner", {0, 0}, {{0, 0}, {22, 22}}, {44, 44}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FreePlace(c.wanted, size, c.taken, screen), c.expected) << c.what;
}

// The gap is 8 pixels: right is 540 + 200 + 8 = 748, left 540 - 200 - 8 = 332, below 100 + 100 + 8
// = 208. With no side free the place is one step of 22 from the other's corner.
TEST(FreePlaceTest, AnotherVersionOfANoteStandsBesideItWhereverThereIsRoom)
{
    const wxRect screen(0, 0, 1280, 770);
    const wxSize size(200, 100);
    const wxRect note({540, 335}, size);
    const struct
    {
        const char* what;
        wxRect other;
        std::vector<wxRect> notes;
        wxPoint expected;
    } cases[] = {
        {"room on the right", note, {note}, {748, 335}},
        {"a note on the right", note, {note, wxRect({760, 300}, size)}, {332, 335}},
        {"at the right edge", wxRect({1080, 335}, size), {wxRect({1080, 335}, size)}, {872, 335}},
        {"in a row of notes",
         wxRect({200, 100}, size),
         {wxRect({0, 100}, size), wxRect({200, 100}, size), wxRect({410, 100}, size)},
         {200, 208}},
        {"nowhere beside it", wxRect(0, 0, 1280, 770), {wxRect(0, 0, 1280, 770)}, {22, 22}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(BesidePlace(c.other, size, c.notes, screen), c.expected) << c.what;
}

#include "note/FreePlace.h"

#include <gtest/gtest.h>

#include <ostream>

void PrintTo(const wxPoint& point, std::ostream* out)
{
    *out << point.x << "," << point.y;
}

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

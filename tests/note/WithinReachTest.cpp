/*
 * Checks from a table that WithinReach() leaves a note alone while enough of its title strip can
 * be grabbed, and otherwise moves it into a monitor's work area, shrinking it only if it is too
 * big. The monitors are passed in as plain data, so no window or real screen layout is involved.
 */
#include "note/WithinReach.h"

#include <gtest/gtest.h>

#include <ostream>

namespace
{
// A laptop's screen with a panel along its bottom, and a monitor to its right.
const MonitorArea laptop{wxRect(0, 0, 1280, 800), wxRect(0, 0, 1280, 770)};
// The first rectangle is the whole monitor, the second its work area. This one ends at x = 2304.
const MonitorArea right{wxRect(1280, 0, 1024, 768), wxRect(1280, 0, 1024, 768)};
const MonitorArea left{wxRect(-1024, 0, 1024, 768), wxRect(-1024, 0, 1024, 768)};
} // namespace

// GoogleTest finds this through argument-dependent lookup, so it must stay in the global namespace
// with wxRect, outside the unnamed one.
void PrintTo(const wxRect& rect, std::ostream* out)
{
    *out << rect.x << "," << rect.y << " " << rect.width << "x" << rect.height;
}

TEST(WithinReachTest, OnlyANoteWhoseTitleStripCannotBeTakenHoldOfMovesAndAsLittleAsItCan)
{
    const struct
    {
        const char* what;
        std::vector<MonitorArea> monitors;
        wxRect note;
        // For the note at x = 2400, the right monitor's end at 1280 + 1024 = 2304 less the width
        // of 200 gives 2104. In the last row x plus width does not fit an int, so a plain sum
        // would overflow.
        wxRect expected;
    } cases[] = {
        {"wholly on the screen", {laptop}, {100, 100, 200, 100}, {100, 100, 200, 100}},
        {"half off, strip half on", {laptop}, {1200, 100, 200, 100}, {1200, 100, 200, 100}},
        {"strip under the panel is still on the monitor",
         {laptop},
         {300, 760, 200, 100},
         {300, 760, 200, 100}},
        {"body shows, strip above the top", {laptop}, {100, -30, 200, 100}, {100, 0, 200, 100}},
        {"a sliver of the strip too thin to hold",
         {laptop},
         {100, -18, 200, 100},
         {100, 0, 200, 100}},
        {"a sliver of the strip too narrow to hold",
         {laptop},
         {1265, 100, 200, 100},
         {1080, 100, 200, 100}},
        {"saved on a bigger screen: into the work area",
         {laptop},
         {2500, 1400, 200, 100},
         {1080, 670, 200, 100}},
        {"bigger than the work area: made to fit",
         {laptop},
         {3000, 100, 1500, 900},
         {0, 0, 1280, 770}},
        {"right of the right monitor",
         {laptop, right},
         {2400, 300, 200, 100},
         {2104, 300, 200, 100}},
        {"below the smaller monitor: to the nearest one",
         {laptop, right},
         {1500, 900, 200, 100},
         {1500, 668, 200, 100}},
        {"a monitor left of the first",
         {laptop, left},
         {-1500, 100, 200, 100},
         {-1024, 100, 200, 100}},
        {"on the left monitor", {laptop, left}, {-600, 100, 200, 100}, {-600, 100, 200, 100}},
        {"no monitor known", {}, {5000, 5000, 200, 100}, {5000, 5000, 200, 100}},
        {"at the ends of the numbers a file can hold",
         {laptop, right},
         {2147483647, -2147483647 - 1, 4096, 4096},
         {1280, 0, 1024, 768}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.expected, WithinReach(c.note, c.monitors)) << c.what;
}

/*
 * Checks the XPM pictures compiled into the program against tables written by hand. A table entry
 * pairs a picture with its size and the colour of its key characters, and the first test turns the
 * XPM into a wxBitmap and back into a wxImage, then compares that pixel by pixel with the
 * characters of the XPM source. The second test looks only at the two crosses and their margins.
 * Both tests ask the same helper whether a pixel is transparent.
 */
#include "images/delete.xpm.h"
#include "images/delete_hover.xpm.h"
#include "images/menu.xpm.h"
#include "images/note16.xpm.h"
#include "images/note32.xpm.h"

#include "ScreenTest.h"

#include <gtest/gtest.h>
#include <wx/bitmap.h>
#include <wx/image.h>

#include <map>

namespace
{
struct Rgb
{
    unsigned char r, g, b;
};

struct ImageCase
{
    const char* name;
    const char* const* xpm;
    int size;
    // The number of entries also locates the pixel rows, so a colour added to or dropped from a
    // picture must be matched here.
    std::map<char, Rgb> colours; // every key but '-', which is transparent
};

const std::vector<ImageCase> images = {
    {"note32",
     note32_xpm,
     32,
     {{'*', {0, 0, 0}},
      {'.', {132, 132, 0}},
      {'X', {255, 255, 0}},
      {'o', {132, 132, 132}},
      {'O', {198, 198, 198}},
      {'+', {255, 255, 255}}}},
    {"note16",
     note16_xpm,
     16,
     {{'*', {0, 0, 0}},
      {'.', {128, 128, 0}},
      {'X', {255, 255, 0}},
      {'o', {128, 128, 128}},
      {'O', {192, 192, 192}},
      {'+', {255, 255, 255}}}},
    {"delete", delete_xpm, 16, {{'*', {132, 0, 0}}, {'.', {255, 255, 255}}}},
    {"delete_hover", delete_hover_xpm, 16, {{'*', {255, 0, 0}}, {'.', {255, 255, 255}}}},
    {"menu",
     menu_xpm,
     16,
     {{'*', {105, 105, 105}},
      {'.', {132, 132, 0}},
      {'X', {255, 255, 0}},
      {'o', {132, 132, 132}},
      {'O', {198, 198, 198}},
      {'+', {255, 255, 255}}}},
};

// A converted bitmap may carry its transparency as an alpha channel or as a mask colour. With
// alpha only 0 counts, so a half-transparent pixel is opaque here; with neither, nothing is
// transparent.
bool Transparent(const wxImage& image, int x, int y)
{
    if (image.HasAlpha())
        return image.GetAlpha(x, y) == 0;
    return image.HasMask() && image.GetRed(x, y) == image.GetMaskRed() &&
           image.GetGreen(x, y) == image.GetMaskGreen() &&
           image.GetBlue(x, y) == image.GetMaskBlue();
}
} // namespace

// Each image keeps its size, its colours and its transparency once the toolkit has turned it
// into a bitmap: every '-' pixel lets the background through, every other pixel shows the
// colour of its key.
TEST(ImagesTest, BitmapsShowEveryPixelInItsColourOrTransparent)
{
    for (const ImageCase& c : images)
    {
        SCOPED_TRACE(c.name);
        const wxBitmap bitmap(c.xpm);
        ASSERT_TRUE(bitmap.IsOk());
        EXPECT_EQ(wxSize(c.size, c.size), bitmap.GetSize());
        ASSERT_NE(nullptr, bitmap.GetMask());
        const wxImage image = bitmap.ConvertToImage();
        // An XPM array holds one header string, one string per colour, then the rows. The extra 1
        // is the '-' key: note32 has 6 + 1 = 7 colours, so its rows start at index 8.
        const int keys = static_cast<int>(c.colours.size()) + 1;
        const char* const* rows = c.xpm + 1 + keys;
        for (int y = 0; y < c.size; ++y)
            for (int x = 0; x < c.size; ++x)
            {
                const char key = rows[y][x];
                if (key == '-')
                {
                    EXPECT_TRUE(Transparent(image, x, y)) << x << "," << y;
                    continue;
                }
                // Ends the test on a key missing from the table, before at() would throw.
                ASSERT_EQ(1u, c.colours.count(key)) << "key " << key;
                const Rgb want = c.colours.at(key);
                EXPECT_FALSE(Transparent(image, x, y)) << x << "," << y;
                EXPECT_EQ(wxColour(want.r, want.g, want.b),
                          wxColour(image.GetRed(x, y), image.GetGreen(x, y), image.GetBlue(x, y)))
                    << x << "," << y;
            }
    }
}

// The crosses sit in a 12 x 12 area: two transparent rows and columns on every side.
TEST(ImagesTest, CrossesLeaveATwoPixelTransparentMargin)
{
    for (const char* const* xpm : {delete_xpm, delete_hover_xpm})
    {
        const wxImage image = wxBitmap(xpm).ConvertToImage();
        for (int i = 0; i < 16; ++i)
            for (int edge : {0, 1, 14, 15})
            {
                EXPECT_TRUE(Transparent(image, i, edge)) << i << "," << edge;
                EXPECT_TRUE(Transparent(image, edge, i)) << edge << "," << i;
            }
        // These opaque pixels lie on the top row, right column, left column and bottom row of the
        // area from 2 to 13, so the margin is no wider than two.
        EXPECT_FALSE(Transparent(image, 3, 2));
        EXPECT_FALSE(Transparent(image, 13, 2));
        EXPECT_FALSE(Transparent(image, 2, 13));
    }
}

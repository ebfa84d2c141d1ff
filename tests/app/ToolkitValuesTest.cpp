/*
 * Checks how toolkit fonts and colours turn into stored values and back. FontOf parses a text into
 * a font description and builds a wxFont from it, and TextOf goes the opposite way, so
 * TextOf(FontOf(text)) is a full round trip. The tests take writing first, then reading, then both
 * together.
 */
#include "app/ToolkitValues.h"

#include <gtest/gtest.h>

namespace
{
wxFont FontOf(const char* text)
{
    return FontFromDescription(StringToFontDescription(text));
}

wxString TextOf(const wxFont& font)
{
    return FontDescriptionToString(DescribeFont(font));
}

TEST(ToolkitValues, FontsWriteFaceSizeAndFourFlags)
{
    const struct
    {
        wxFont font;
        const char* text;
    } cases[] = {
        {wxFont(wxFontInfo(12).FaceName("Courier New").Bold().Italic().Underlined()),
         "Courier New,12,1,1,1,0"},
        {wxFont(wxFontInfo(10).FaceName("Arial")), "Arial,10,0,0,0,0"},
        {wxFont(wxFontInfo(10).FaceName("Arial").Strikethrough()), "Arial,10,0,0,0,1"},
        // Only true italic and true bold are stored.
        {wxFont(wxFontInfo(9).FaceName("Serif").Slant().Light()), "Serif,9,0,0,0,0"},
        {wxFont(wxFontInfo(9).FaceName("Serif").Weight(wxFONTWEIGHT_SEMIBOLD)), "Serif,9,0,0,0,0"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TextOf(c.font), c.text);
}

TEST(ToolkitValues, StoredFontsBecomeToolkitFontsWithEveryFlag)
{
    const wxFont struck = FontOf("Arial,10,0,0,0,1");
    EXPECT_EQ(struck.GetFaceName(), "Arial");
    EXPECT_EQ(struck.GetPointSize(), 10);
    EXPECT_EQ(struck.GetStyle(), wxFONTSTYLE_NORMAL);
    EXPECT_EQ(struck.GetWeight(), wxFONTWEIGHT_NORMAL);
    EXPECT_FALSE(struck.GetUnderlined());
    EXPECT_TRUE(struck.GetStrikethrough());

    // A flag need not be exactly 1: a 7 in the first three places switches on italic, bold and
    // underline just the same.
    const wxFont flagged = FontOf("Arial,10,7,7,7,0");
    EXPECT_EQ(flagged.GetStyle(), wxFONTSTYLE_ITALIC);
    EXPECT_EQ(flagged.GetWeight(), wxFONTWEIGHT_BOLD);
    EXPECT_TRUE(flagged.GetUnderlined());
    EXPECT_FALSE(flagged.GetStrikethrough());

    // Were the default face empty, the comparison below could pass with two empty names.
    ASSERT_FALSE(DefaultFaceName().empty());
    EXPECT_EQ(FontOf(",10,0,0,0,0").GetFaceName(), DefaultFaceName());
    // Sizes at the far ends, 0 and the largest 32-bit int, must still give a usable font.
    for (const char* text : {"Sans,0,0,0,0,0", "Sans,2147483647,0,0,0,0"})
        EXPECT_TRUE(FontOf(text).IsOk()) << text;
}

TEST(ToolkitValues, FontsAndColoursSurviveAWriteAndARead)
{
    // A face that is not installed must come back by its own name, not by that of a substitute.
    for (const char* text : {"Courier New,12,1,1,1,0", "Arial,10,0,0,0,1",
                             "Liberation Serif,9,1,0,0,1", "Nonexistent Face 42,72,0,1,1,1"})
        EXPECT_EQ(TextOf(FontOf(text)), text);

    // Slant and light have no stored form, so the text written is "Serif,14,0,0,0,0" and both read
    // back as normal; the size survives.
    const wxFont slanted(wxFontInfo(14).FaceName("Serif").Slant().Light());
    const wxFont read = FontOf(TextOf(slanted));
    EXPECT_EQ(read.GetStyle(), wxFONTSTYLE_NORMAL);
    EXPECT_EQ(read.GetWeight(), wxFONTWEIGHT_NORMAL);
    EXPECT_EQ(read.GetPointSize(), 14);

    EXPECT_EQ(ToolkitColour(StoredColour(wxColour(230, 230, 167))), wxColour(230, 230, 167));
    // The parentheses around Rgb keep the commas in its braces from splitting the macro's
    // argument.
    EXPECT_TRUE(StoredColour(wxColour()) == (Rgb{0, 0, 0})) << "an unset colour is black";
}
} // namespace

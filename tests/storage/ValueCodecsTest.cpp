/*
 * Checks the conversions between stored text and flags, numbers, rectangles, colours and fonts,
 * mostly through tables of inputs and expected results. The Read functions return whether the text
 * was complete and fill in a value either way, while the StringTo functions return just the value.
 * The cases pin how malformed text is read, and the last test checks that written fonts read back
 * the same.
 */
#include "storage/ValueCodecs.h"

#include <gtest/gtest.h>

#include <climits>

namespace
{
// The default face depends on the system, so it is asked of the toolkit and not written into the
// expectations.
wxString DefaultFace()
{
    return wxFont(wxFontInfo(10)).GetFaceName();
}

TEST(ValueCodecs, FlagsReadAnyNonZeroNumberAsTrue)
{
    const struct
    {
        const char* text;
        bool value;
    } cases[] = {{"1", true},    {"2", true},   {"-1", true},   {" 7", true}, {"-3", true},
                 {" 1", true},   {"+4", true},  {"1,0", true},  {"0", false}, {"", false},
                 {"abc", false}, {"-0", false}, {"0x1", false}, {"00", false}};
    // The number ends at the first character that is not a digit: "1,0" reads as 1 and is true,
    // while "0x1" reads as 0 and is false.
    for (const auto& c : cases)
        EXPECT_EQ(StringToBool(c.text), c.value) << '"' << c.text << '"';
    EXPECT_EQ(BoolToString(true), "1");
    EXPECT_EQ(BoolToString(false), "0");
}

TEST(ValueCodecs, NumbersSkipLeadingSpaceStopAtTheFirstOtherCharacterAndSaturate)
{
    const struct
    {
        const char* text;
        int value;
        bool digits;
    } cases[] = {{"42", 42, true},
                 {" \t-17x", -17, true},
                 {"12abc", 12, true},
                 {"abc", 0, false},
                 {"", 0, false},
                 {"-", 0, false},
                 {"2147483647", INT_MAX, true},
                 {"99999999999999999999", INT_MAX, true},
                 {"-2147483648", INT_MIN, true},
                 {"-99999999999999999999", INT_MIN, true}};
    for (const auto& c : cases)
    {
        // Starting from -1 shows that the value is written even when no digits are found: "abc"
        // must return false and still set 0.
        int value = -1;
        EXPECT_EQ(ReadNumber(c.text, value), c.digits) << c.text;
        EXPECT_EQ(value, c.value) << c.text;
    }
}

TEST(ValueCodecs, RectanglesSkipEmptyFieldsAndIgnoreExtraOnes)
{
    // Completeness counts non-empty fields, not valid numbers: "a,b,c,d" is complete with four
    // zeros, while "1,2,3" is incomplete and leaves the height 0. In "10,,20,30,40" the empty
    // field is dropped, so 20 becomes y.
    const struct
    {
        const char* text;
        NoteRect rect;
        bool complete;
    } cases[] = {{"120,80,200,100", {120, 80, 200, 100}, true},
                 {"-4,-30,200,100", {-4, -30, 200, 100}, true},
                 {"10,,20,30,40", {10, 20, 30, 40}, true},
                 {",,1,2,3,4,5", {1, 2, 3, 4}, true},
                 {" 1, 2, 3, 4", {1, 2, 3, 4}, true},
                 {"a,b,c,d", {0, 0, 0, 0}, true},
                 {"1,2,3", {1, 2, 3, 0}, false},
                 {"", {0, 0, 0, 0}, false}};
    for (const auto& c : cases)
    {
        NoteRect rect;
        EXPECT_EQ(ReadRect(c.text, rect), c.complete) << c.text;
        EXPECT_EQ(rect.x, c.rect.x) << c.text;
        EXPECT_EQ(rect.y, c.rect.y) << c.text;
        EXPECT_EQ(rect.width, c.rect.width) << c.text;
        EXPECT_EQ(rect.height, c.rect.height) << c.text;
    }
    // Negative positions must survive a read and a write.
    const NoteRect rect = StringToRect("-4,-30,200,100");
    EXPECT_EQ(RectToString(rect.x, rect.y, rect.width, rect.height), "-4,-30,200,100");
}

TEST(ValueCodecs, ColoursKeepTheLowEightBitsOfEachComponent)
{
    // Each component is taken modulo 256: 256 becomes 0, -1 becomes 255, and 300 becomes 300 - 256
    // = 44. Missing components are 0.
    const struct
    {
        const char* text;
        wxColour colour;
        bool complete;
    } cases[] = {{"255,255,192", wxColour(255, 255, 192), true},
                 {"255, 255, 192", wxColour(255, 255, 192), true},
                 {"256,-1,300", wxColour(0, 255, 44), true},
                 {"1,,2,3,4", wxColour(1, 2, 3), true},
                 {"9,8", wxColour(9, 8, 0), false},
                 {"", wxColour(0, 0, 0), false}};
    for (const auto& c : cases)
    {
        wxColour colour;
        EXPECT_EQ(ReadColour(c.text, colour), c.complete) << c.text;
        EXPECT_EQ(colour, c.colour) << c.text;
        EXPECT_EQ(StringToColour(c.text), c.colour) << c.text;
    }
    EXPECT_EQ(ColourToString(wxColour(230, 230, 167)), "230,230,167");
    // A colour that was never set is written as black, so the line always holds three numbers.
    EXPECT_EQ(ColourToString(wxColour()), "0,0,0");
}

TEST(ValueCodecs, FontsWriteFaceSizeAndFourFlags)
{
    // Strikethrough is the last of the four flags, as the third case shows.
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
        EXPECT_EQ(FontToString(c.font), c.text);
}

TEST(ValueCodecs, FontFaceNamesAreWrittenSoTheyReadBack)
{
    // Were the default face empty, the two cases that fall back to it would accept a missing name.
    ASSERT_FALSE(DefaultFace().empty());
    const struct
    {
        wxString face;
        // A name is cut at the first comma, line break or NUL, since a comma would shift the later
        // fields and a line break would split the record. If nothing is left, as with ",Lead", the
        // default face is written. The length 8 keeps the part after the NUL in the test string.
        wxString written;
    } cases[] = {{"A,B", "A"},        {"Two\nLines", "Two"},    {"Cr\rFace", "Cr"},
                 {"", DefaultFace()}, {",Lead", DefaultFace()}, {wxString("Nul\0Face", 8), "Nul"}};
    for (const auto& c : cases)
    {
        FontDescription font;
        font.faceName = c.face;
        font.pointSize = 11;
        EXPECT_EQ(FontDescriptionToString(font), c.written + ",11,0,0,0,0") << c.face;
    }
}

TEST(ValueCodecs, FontsReadEveryNonZeroFlagAsSet)
{
    const struct
    {
        const char* text;
        FontDescription font;
        bool complete;
    } cases[] = {
        {"Arial,10,0,0,0,1", {"Arial", 10, false, false, false, true}, true},
        {"Arial,10,7,7,7,0", {"Arial", 10, true, true, true, false}, true},
        {"Courier New,12,1,0,-1,0,extra", {"Courier New", 12, true, false, true, false}, true},
        // An empty face name: the other fields stay where they belong.
        {",10,0,1,0,0", {"", 10, false, true, false, false}, true},
        {"Arial,10,0,0,0", {"Arial", 10, false, false, false, false}, false},
        {"Arial", {"Arial", 0, false, false, false, false}, false},
        {"", {"", 0, false, false, false, false}, false},
    };
    for (const auto& c : cases)
    {
        FontDescription font;
        // An incomplete line still yields the fields it has: "Arial,10,0,0,0" lacks the last flag
        // and gives the name and size with that flag off.
        EXPECT_EQ(ReadFontDescription(c.text, font), c.complete) << c.text;
        EXPECT_TRUE(font == c.font) << c.text << " read as " << FontDescriptionToString(font);
    }

    const wxFont struck = StringToFont("Arial,10,0,0,0,1");
    EXPECT_EQ(struck.GetFaceName(), "Arial");
    EXPECT_EQ(struck.GetPointSize(), 10);
    EXPECT_EQ(struck.GetStyle(), wxFONTSTYLE_NORMAL);
    EXPECT_EQ(struck.GetWeight(), wxFONTWEIGHT_NORMAL);
    EXPECT_FALSE(struck.GetUnderlined());
    EXPECT_TRUE(struck.GetStrikethrough());

    const wxFont flagged = StringToFont("Arial,10,7,7,7,0");
    EXPECT_EQ(flagged.GetStyle(), wxFONTSTYLE_ITALIC);
    EXPECT_EQ(flagged.GetWeight(), wxFONTWEIGHT_BOLD);
    EXPECT_TRUE(flagged.GetUnderlined());
    EXPECT_FALSE(flagged.GetStrikethrough());

    // ReadFontDescription leaves a missing face name empty, as above; StringToFont fills in the
    // default.
    EXPECT_EQ(StringToFont(",10,0,0,0,0").GetFaceName(), DefaultFace());
}

TEST(ValueCodecs, FontSizesTheToolkitCannotDrawComeBackUsable)
{
    const struct
    {
        // Sizes below 1 become 10 and sizes above 1000 become 1000; 1 and 1000 themselves pass
        // unchanged.
        const char* text;
        int pointSize;
    } cases[] = {{"Sans,0,0,0,0,0", 10},      {"Sans,-12,0,0,0,0", 10},
                 {"Sans,1,0,0,0,0", 1},       {"Sans,1000,0,0,0,0", 1000},
                 {"Sans,1001,0,0,0,0", 1000}, {"Sans,2147483647,0,0,0,0", 1000}};
    for (const auto& c : cases)
    {
        const wxFont font = StringToFont(c.text);
        // A font that is not valid cannot be asked for its size, so the test stops here first.
        ASSERT_TRUE(font.IsOk()) << c.text;
        EXPECT_EQ(font.GetPointSize(), c.pointSize) << c.text;
    }
}

TEST(ValueCodecs, FontsSurviveAWriteAndARead)
{
    // The last face is unlikely to be installed; its name must come back as written and not as the
    // substitute used for drawing.
    for (const char* text : {"Courier New,12,1,1,1,0", "Arial,10,0,0,0,1",
                             "Liberation Serif,9,1,0,0,1", "Nonexistent Face 42,72,0,1,1,1"})
        EXPECT_EQ(FontToString(StringToFont(text)), text);

    // Slant and light weight have no flag of their own, so they come back as normal while the size
    // is kept.
    const wxFont slanted(wxFontInfo(14).FaceName("Serif").Slant().Light());
    const wxFont read = StringToFont(FontToString(slanted));
    EXPECT_EQ(read.GetStyle(), wxFONTSTYLE_NORMAL);
    EXPECT_EQ(read.GetWeight(), wxFONTWEIGHT_NORMAL);
    EXPECT_EQ(read.GetPointSize(), 14);
}
} // namespace

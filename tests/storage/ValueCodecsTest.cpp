/*
 * Checks the conversions between stored text and values: flags, numbers, rectangles, colours,
 * fonts and point sizes. Each test runs a table of texts with the value expected from each, and
 * the Read functions also return whether the text held all it should. Faulty text still gives a
 * defined value, so the tables check the value for incomplete input too. Where a value is written
 * back, the text must read as the same value again.
 */
#include "storage/ValueCodecs.h"

#include <gtest/gtest.h>

#include <climits>

namespace
{
TEST(ValueCodecs, FlagsReadAnyNonZeroNumberAsTrue)
{
    // The number at the front decides: "1,0" stops at the comma with 1, "0x1" stops at the x with
    // 0. Text without digits counts as 0, so it is false.
    const struct
    {
        const char* text;
        bool value;
    } cases[] = {{"1", true},    {"2", true},   {"-1", true},   {" 7", true}, {"-3", true},
                 {" 1", true},   {"+4", true},  {"1,0", true},  {"0", false}, {"", false},
                 {"abc", false}, {"-0", false}, {"0x1", false}, {"00", false}};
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
        // No case expects -1, so text without digits has to set the value to 0; leaving it
        // untouched would fail.
        int value = -1;
        EXPECT_EQ(ReadNumber(c.text, value), c.digits) << c.text;
        EXPECT_EQ(value, c.value) << c.text;
    }
}

TEST(ValueCodecs, RectanglesSkipEmptyFieldsAndIgnoreExtraOnes)
{
    // Empty fields do not count: ",,1,2,3,4,5" skips two, takes 1 to 4 and ignores the 5. A field
    // that is not a number does count, as 0, so "a,b,c,d" is complete. Fields that are not there
    // are 0 and make the result incomplete.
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
    const NoteRect rect = StringToRect("-4,-30,200,100");
    EXPECT_EQ(RectToString(rect.x, rect.y, rect.width, rect.height), "-4,-30,200,100");
}

TEST(ValueCodecs, ColoursKeepTheLowEightBitsOfEachComponent)
{
    // Components out of range wrap instead of stopping at the limit: 256 becomes 0, -1 becomes 255
    // and 300 becomes 300 - 256 = 44.
    const struct
    {
        const char* text;
        Rgb colour;
        bool complete;
    } cases[] = {{"255,255,192", {255, 255, 192}, true}, {"255, 255, 192", {255, 255, 192}, true},
                 {"256,-1,300", {0, 255, 44}, true},     {"1,,2,3,4", {1, 2, 3}, true},
                 {"9,8", {9, 8, 0}, false},              {"", {0, 0, 0}, false}};
    for (const auto& c : cases)
    {
        // Starts from a colour that is not black, so "9,8" shows that a missing component is set
        // to 0 and not left at 7.
        Rgb colour{7, 7, 7};
        EXPECT_EQ(ReadColour(c.text, colour), c.complete) << c.text;
        EXPECT_TRUE(colour == c.colour) << c.text << " read as " << ColourToString(colour);
        EXPECT_TRUE(StringToColour(c.text) == c.colour) << c.text;
    }
    EXPECT_EQ(ColourToString({230, 230, 167}), "230,230,167");
}

TEST(ValueCodecs, FontFaceNamesAreWrittenSoTheyReadBack)
{
    // A comma would shift the fields after it, so the name is cut at the first comma, line break
    // or NUL. `written` is the name in the text, `kept` the one used in its place: the default
    // face where nothing is left. The length 8 is given for the last name because a plain C string
    // would end at its NUL.
    const struct
    {
        wxString face;
        wxString written;
        wxString kept;
    } cases[] = {{"A,B", "A", "A"},
                 {"Two\nLines", "Two", "Two"},
                 {"Cr\rFace", "Cr", "Cr"},
                 {"", "", "Default Face"},
                 {",Lead", "", "Default Face"},
                 {wxString("Nul\0Face", 8), "Nul", "Nul"}};
    for (const auto& c : cases)
    {
        FontDescription font;
        font.faceName = c.face;
        font.pointSize = 11;
        const wxString written = FontDescriptionToString(font);
        EXPECT_EQ(written, c.written + ",11,0,0,0,0") << c.face;
        // Reading back gives the cut name, empty if nothing was left; the default face comes in
        // only through KeptFontDescription.
        EXPECT_EQ(StringToFontDescription(written).faceName, c.written) << c.face;
        EXPECT_EQ(KeptFontDescription(font, "Default Face").faceName, c.kept) << c.face;
    }
}

TEST(ValueCodecs, FontsReadEveryNonZeroFlagAsSet)
{
    // After the face and size come four flags, and a seventh field is ignored. Unlike in
    // rectangles, an empty field keeps its place: in ",10,0,1,0,0" the 10 is still the size.
    // Missing flags are false and a missing size is 0, with the result incomplete.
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
        EXPECT_EQ(ReadFontDescription(c.text, font), c.complete) << c.text;
        EXPECT_TRUE(font == c.font) << c.text << " read as " << FontDescriptionToString(font);
    }
}

TEST(ValueCodecs, PointSizesComeBackDrawable)
{
    // Sizes from 1 to 1000 pass unchanged. Zero and negative ones become 10, and larger ones stop
    // at 1000.
    const struct
    {
        int stored;
        int drawn;
    } cases[] = {{0, 10}, {-12, 10}, {1, 1}, {1000, 1000}, {1001, 1000}, {INT_MAX, 1000}};
    for (const auto& c : cases)
        EXPECT_EQ(DrawablePointSize(c.stored), c.drawn) << c.stored;
}
} // namespace

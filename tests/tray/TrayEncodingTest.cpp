/*
 * Checks the two conversions behind the tray's D-Bus data: wx menu labels to dbusmenu labels, and
 * images to rows of alpha, red, green and blue bytes.
 */
#include "tray/DBusMenu.h"
#include "tray/StatusNotifierItem.h"

#include <gtest/gtest.h>
#include <wx/image.h>

#include <vector>

TEST(DBusMenuLabel, TurnsAccessLettersIntoUnderscores)
{
    const struct
    {
        const char* wx;
        const char* dbus;
    } cases[] = {
        {"&New Sticky", "_New Sticky"},
        {"E&xit", "E_xit"},
        {"Plain", "Plain"},
        {"Salt && &Pepper", "Salt & _Pepper"},
        {"snake_case &x", "snake__case _x"},
        {"trailing &", "trailing _"},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.dbus, ToDBusMenuLabel(c.wx)) << c.wx;
}

TEST(NetworkArgb, PutsAlphaFirstThenRedGreenBlue)
{
    wxImage image(2, 1);
    image.SetRGB(0, 0, 10, 20, 30);
    image.SetRGB(1, 0, 40, 50, 60);
    // Creates the alpha channel, which must exist before single pixels can be set.
    image.SetAlpha();
    image.SetAlpha(0, 0, 128);
    image.SetAlpha(1, 0, 255);
    EXPECT_EQ((std::vector<std::uint8_t>{128, 10, 20, 30, 255, 40, 50, 60}), ToNetworkArgb(image));
}

TEST(NetworkArgb, MaskedPixelsAreTransparentAndOthersOpaque)
{
    wxImage image(2, 2);
    image.SetRGB(wxRect(0, 0, 2, 2), 255, 0, 255);
    // Only this last pixel differs from the mask colour, so it alone gets alpha 255. The others
    // get 0 but keep their colour bytes.
    image.SetRGB(1, 1, 1, 2, 3);
    image.SetMaskColour(255, 0, 255);
    EXPECT_EQ(
        (std::vector<std::uint8_t>{0, 255, 0, 255, 0, 255, 0, 255, 0, 255, 0, 255, 255, 1, 2, 3}),
        ToNetworkArgb(image));
}

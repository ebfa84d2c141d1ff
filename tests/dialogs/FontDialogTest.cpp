/*
 * Checks that a font dialog shows the font data it is given, previews changes, and hands back a
 * result on OK but not on Cancel. A Seed is the common measure: DataOf() turns it into the
 * dialog's input, and ExpectFont() compares a font from the chooser, the preview or the result
 * with it. The tests reach into the dialog's own controls to change them, then end it through
 * RunModal() and ClickButton(). Each dialog lives on the stack of its test, inside the lifetime of
 * the owner frame.
 */
#include "dialogs/FontDialog.h"

#include "platform/FontChooser.h"

#include "GuiTest.h"

#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/clrpicker.h>
#include <wx/fontenum.h>
#include <wx/frame.h>
#include <wx/stattext.h>

#include <functional>

namespace
{
// One set of font and colour values, used both to build the input and to check the outcome; the
// name labels the case in a failure message.
struct Seed
{
    const char* name;
    wxString face;
    int size;
    bool bold;
    bool italic;
    bool underlined;
    bool struckOut;
    wxColour colour;

    wxFont Font() const
    {
        wxFontInfo info(size);
        info.FaceName(face)
            .Bold(bold)
            .Italic(italic)
            .Underlined(underlined)
            .Strikethrough(struckOut);
        return wxFont(info);
    }
};

/// Expects `font` to be the seed's font in every part a note keeps.
void ExpectFont(const wxFont& font, const Seed& seed, bool withEffects = true)
{
    // A fatal failure leaves this helper alone; the calling test goes on with its next line.
    ASSERT_TRUE(font.IsOk());
    EXPECT_EQ(font.GetFaceName(), seed.face);
    EXPECT_EQ(font.GetPointSize(), seed.size);
    // Weight and style are reduced to yes or no: a semi-bold font counts as not bold, a slanted
    // one as not italic.
    EXPECT_EQ(font.GetWeight() == wxFONTWEIGHT_BOLD, seed.bold);
    EXPECT_EQ(font.GetStyle() == wxFONTSTYLE_ITALIC, seed.italic);
    if (withEffects)
    {
        EXPECT_EQ(font.GetUnderlined(), seed.underlined);
        EXPECT_EQ(font.GetStrikethrough(), seed.struckOut);
    }
}

wxFontData DataOf(const Seed& seed)
{
    wxFontData data;
    // The chosen font is left unset, so one read back later was put there by the dialog.
    data.SetInitialFont(seed.Font());
    data.SetColour(seed.colour);
    return data;
}

/// Clicks one of the dialog's own buttons, as a user's click ends in.
void ClickButton(wxDialog& dialog, wxWindowID id)
{
    wxWindow* button = dialog.FindWindow(id);
    ASSERT_NE(button, nullptr);
    wxCommandEvent click(wxEVT_BUTTON, id);
    click.SetEventObject(button);
    // A command event travels up from the button to its parents, so a handler in the button or the
    // dialog gets it, and it has run when this call returns.
    button->ProcessWindowEvent(click);
}

/// Runs the dialog modally; `act` runs inside its loop once it shows.
int RunModal(FontDialog& dialog, const std::function<void()>& act)
{
    // ShowModal() blocks, so the action has to be queued before it and runs from the modal loop.
    // It must end the dialog, or ShowModal() does not return. Capturing by reference works because
    // this function stays on the stack until then.
    dialog.CallAfter(
        [&]
        {
            WaitFor("the dialog to show", [&] { return dialog.IsShownOnScreen(); });
            act();
        });
    return dialog.ShowModal();
}

class FontDialogTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // Faces every Debian desktop has; the tests compare face names they set.
        ASSERT_TRUE(wxFontEnumerator::IsValidFacename("DejaVu Serif"));
        // With a missing face the toolkit could substitute another, and the face name comparisons
        // would fail for a reason that has nothing to do with the dialog.
        ASSERT_TRUE(wxFontEnumerator::IsValidFacename("DejaVu Sans Mono"));
        owner = new wxFrame(nullptr, wxID_ANY, "owner");
        owner->Show();
    }

    void TearDown() override
    {
        // The dialogs have left their tests' scope by now. A window deletes its children, so one
        // still on the stack here would be destroyed twice.
        owner->Destroy();
        Flush();
    }

    wxFrame* owner = nullptr;
};

// Across the rows each of the four flags occurs both on and off. Other tests pick rows by index, 0
// for the plain font and 1 for the one not struck out, so new rows belong at the end.
const Seed seeds[] = {
    {"plain", "DejaVu Sans Mono", 10, false, false, false, false, wxColour(0, 0, 0)},
    {"bold italic underlined", "DejaVu Serif", 14, true, true, true, false, wxColour(10, 20, 30)},
    {"struck out", "DejaVu Sans Mono", 9, false, false, false, true, wxColour(200, 0, 0)},
    {"every effect", "DejaVu Serif", 12, true, false, true, true, wxColour(0, 128, 255)},
};

TEST_F(FontDialogTest, ShowsTheDataAndOkWithoutChangesGivesItBackWhole)
{
    for (const Seed& seed : seeds)
    {
        SCOPED_TRACE(seed.name);
        FontDialog dialog(owner, DataOf(seed));
        // Underline and strikeout are left out here, as they are read from the check boxes below.
        ExpectFont(dialog.chooser->GetChosenFont(), seed, false);
        EXPECT_EQ(dialog.underlineBox->GetValue(), seed.underlined);
        EXPECT_EQ(dialog.strikeOutBox->GetValue(), seed.struckOut);
        EXPECT_EQ(dialog.colourPicker->GetColour(), seed.colour);
        ExpectFont(dialog.preview->GetFont(), seed);
        EXPECT_EQ(dialog.preview->GetForegroundColour(), seed.colour);

        EXPECT_EQ(RunModal(dialog, [&] { ClickButton(dialog, wxID_OK); }), wxID_OK);
        ExpectFont(dialog.GetFontData().GetChosenFont(), seed);
        EXPECT_EQ(dialog.GetFontData().GetColour(), seed.colour);
    }
}

TEST_F(FontDialogTest, EveryChoiceShowsInThePreviewAndOkTakesThemAll)
{
    const Seed before = seeds[0];
    // Differs from the plain seed in everything but italic, so a choice that gets lost shows up as
    // the old value.
    const Seed after = {"", "DejaVu Serif", 16, true, false, true, true, wxColour(1, 100, 2)};
    FontDialog dialog(owner, DataOf(before));

    dialog.chooser->SetChosenFont(after.Font());
    for (wxCheckBox* box : {dialog.underlineBox, dialog.strikeOutBox})
    {
        // SetValue() sends no event, so the one a user's click would cause is made by hand, with 1
        // as its "checked" value for a handler that reads the event instead of the box.
        box->SetValue(true);
        wxCommandEvent click(wxEVT_CHECKBOX, box->GetId());
        click.SetEventObject(box);
        click.SetInt(1);
        box->ProcessWindowEvent(click);
    }
    dialog.colourPicker->SetColour(after.colour);
    wxColourPickerEvent picked(dialog.colourPicker, dialog.colourPicker->GetId(), after.colour);
    dialog.colourPicker->ProcessWindowEvent(picked);

    // Compared before the dialog runs, so the preview has to follow the changes themselves and not
    // the OK button.
    ExpectFont(dialog.preview->GetFont(), after);
    EXPECT_EQ(dialog.preview->GetForegroundColour(), after.colour);

    EXPECT_EQ(RunModal(dialog, [&] { ClickButton(dialog, wxID_OK); }), wxID_OK);
    ExpectFont(dialog.GetFontData().GetChosenFont(), after);
    EXPECT_EQ(dialog.GetFontData().GetColour(), after.colour);
}

TEST_F(FontDialogTest, CancelEndsWithCancelAndTakesNothing)
{
    const Seed seed = seeds[1];
    FontDialog dialog(owner, DataOf(seed));
    const wxFont chosenBefore = dialog.GetFontData().GetChosenFont();

    const int result = RunModal(dialog,
                                [&]
                                {
                                    // Both values differ from the seed, which is not struck out
                                    // and has colour (10, 20, 30), so taking them over on Cancel
                                    // would show in the checks below.
                                    dialog.strikeOutBox->SetValue(true);
                                    dialog.colourPicker->SetColour(*wxRED);
                                    ClickButton(dialog, wxID_CANCEL);
                                });

    EXPECT_EQ(result, wxID_CANCEL);
    EXPECT_EQ(dialog.GetFontData().GetChosenFont(), chosenBefore);
    EXPECT_EQ(dialog.GetFontData().GetColour(), seed.colour);
}
} // namespace

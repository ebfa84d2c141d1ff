#include "E2eTest.h"

#include <signal.h>

#include <filesystem>
#include <sstream>

namespace
{
using namespace std::chrono_literals;
namespace fs = std::filesystem;

const char* const dialogTitle = "Choose font";
const char* const colourChooserTitle = "Pick a Color";
const Rgb black{0, 0, 0};

// Screenshots are copied here as well, since a session's folder goes with a passing test.
const char* const shotsDir = "/tmp/e2e-font-dialog-shots";

std::string ColourText(const Rgb& colour)
{
    return std::to_string(colour.red) + "," + std::to_string(colour.green) + "," +
           std::to_string(colour.blue);
}

/// The font's text form without its two last flags (underline, strike-out).
std::string WithoutEffects(const std::string& font)
{
    return font.substr(0, font.size() - 4);
}

/// The middle of the first 24 x 8 block of pixels in `colour`: the colour button's swatch,
/// the one large solid area of the text colour in the dialog.
std::optional<Point> FindSwatch(const Image& image, const Rgb& colour)
{
    constexpr int width = 24;
    constexpr int height = 8;
    for (int y = 0; y + height <= image.height; ++y)
        for (int x = 0; x + width <= image.width; ++x)
        {
            bool solid = true;
            for (int dy = 0; dy < height && solid; ++dy)
                for (int dx = 0; dx < width && solid; ++dx)
                    solid = image.At(x + dx, y + dy) == colour;
            if (solid)
                return Point{x + width / 2, y + height / 2};
        }
    return std::nullopt;
}

class FontChoiceTest : public E2eTest
{
protected:
    /// Starts Norvale with one note and waits for it.
    WindowInfo StartWithNote()
    {
        NorvaleProcess& norvale = StartNorvaleInTray();
        process = &norvale;
        return NewNoteFromTray(norvale);
    }

    /// Waits for the font dialog and activates it.
    WindowInfo WaitForDialog() const
    {
        std::optional<WindowInfo> dialog;
        if (!WaitUntil([&]
                       { return (dialog = desktop.FindWindowByTitle(dialogTitle)).has_value(); }))
            throw std::runtime_error("no font dialog showed");
        if (!desktop.Activate(dialog->id))
            throw std::runtime_error("the font dialog did not become active");
        return *dialog;
    }

    /// Opens the options popup of the note and clicks its Set Font.
    void OpenSetFont(const WindowInfo& note) const
    {
        desktop.Click(note.x + 12, note.y + 12);
        std::optional<WindowInfo> popup;
        const auto findPopup = [&]
        {
            for (const WindowId window : desktop.WindowsOf(process->Pid()))
                if (const auto info = desktop.Info(window);
                    info && info->viewable && info->width == 88 && info->height == 115)
                    return (popup = info).has_value();
            return false;
        };
        if (!WaitUntil(findPopup))
            throw std::runtime_error("no options popup showed");
        if (!WaitUntil([&] { return desktop.ActiveWindow() == popup->id; }, 5s))
            throw std::runtime_error("the options popup did not become active");
        desktop.Click(popup->x + 44, popup->y + 104);
    }

    /// Where the dialog's colour button, which shows the text colour `current`, stands on the
    /// screen.
    Point ColourButton(const WindowInfo& dialog, const Rgb& current) const
    {
        const std::optional<Point> swatch = FindSwatch(desktop.GrabSettled(dialog), current);
        if (!swatch)
            throw std::runtime_error("no colour button shows the text colour");
        return {dialog.x + swatch->x, dialog.y + swatch->y};
    }

    /// Clicks the colour button and waits for the desktop's colour chooser.
    WindowInfo OpenColourChooser(const Point& button) const
    {
        desktop.Click(button.x, button.y);
        std::optional<WindowInfo> chooser;
        if (!WaitUntil(
                [&]
                { return (chooser = desktop.FindWindowByTitle(colourChooserTitle)).has_value(); }))
            throw std::runtime_error("no colour chooser showed");
        return *chooser;
    }

    /// Takes another swatch than the first in the colour chooser and returns the colour the
    /// button of `dialog` shows afterwards.
    Rgb ChooseOtherColour(const WindowInfo& dialog, const Point& button, const Rgb& current) const
    {
        // The dialog's own background, which shows where the chooser stood until the button
        // has drawn itself again: on a loaded machine that takes a while.
        const Rgb background =
            desktop.Grab(dialog.x + dialog.width / 2, dialog.y + dialog.height - 3, 1, 1).At(0, 0);
        const WindowInfo chooser = OpenColourChooser(button);
        if (!desktop.Activate(chooser.id))
            throw std::runtime_error("the colour chooser did not become active");
        // The keyboard starts on the first swatch; Return marks the one beside it, Select takes it.
        desktop.PressKeys({"Right", "Return", "alt+s"});
        if (!WaitUntil([&] { return desktop.IsGone(chooser.id); }))
            throw std::runtime_error("the colour chooser stayed open");
        Rgb shown = current;
        WaitUntil(
            [&]
            {
                shown = desktop.Grab(button.x, button.y, 1, 1).At(0, 0);
                return shown != current && shown != background;
            });
        return shown;
    }

    /// Saves a screenshot in the session's folder and a copy in the screenshots folder.
    void Shot(const std::string& name) const
    {
        const std::string path = Screenshot(name);
        fs::create_directories(shotsDir);
        fs::copy_file(path, fs::path(shotsDir) / (name + ".png"),
                      fs::copy_options::overwrite_existing);
    }

    NorvaleProcess* process = nullptr;
};

TEST_F(FontChoiceTest, DefaultFontTakesTheColourUnderlineAndStrikeOutWithTheFont)
{
    StartWithNote();
    const Tray tray = TrayOf(*process);
    SaveCounter saves(dataFile);

    tray.Choose(TrayMenuItem::DefaultFont);
    WindowInfo dialog = WaitForDialog();
    const Point button = ColourButton(dialog, black);
    const Rgb chosen = ChooseOtherColour(dialog, button, black);
    EXPECT_NE(chosen, black);
    ASSERT_TRUE(desktop.Activate(dialog.id));
    desktop.PressKeys({"alt+u", "alt+s"});
    dialog = *desktop.Info(dialog.id);
    desktop.GrabSettled(dialog);
    Shot("default-font-dialog");
    EXPECT_EQ(saves.Count(), 0) << "nothing is saved before OK";
    desktop.PressKeys({"alt+o"});
    ASSERT_TRUE(WaitUntil([&] { return desktop.IsGone(dialog.id); }));
    ASSERT_EQ(saves.WaitForSaves(1), 1) << "OK saves";

    std::optional<DataFileContent> data = dataFile.Parse();
    ASSERT_TRUE(data.has_value());
    const std::string font = data->defaultFont;
    EXPECT_EQ(font.substr(font.size() - 4), ",1,1") << font;
    EXPECT_EQ(data->defaultTextColour, ColourText(chosen));
    ASSERT_EQ(data->notes.size(), 1u);
    EXPECT_EQ(WithoutEffects(data->notes[0].font), WithoutEffects(font))
        << "the face and size stay as they were";
    EXPECT_EQ(data->notes[0].font.substr(font.size() - 4), ",0,0") << "the old note keeps its font";

    // A note made afterwards has all of it.
    tray.Choose(TrayMenuItem::NewSticky);
    ASSERT_EQ(desktop.WaitForNotes(process->Pid(), 2).size(), 2u);
    process->Signal(SIGTERM);
    ASSERT_EQ(process->WaitForExit(10s), ExitedWith(0));
    data = dataFile.Parse();
    ASSERT_TRUE(data.has_value());
    ASSERT_EQ(data->notes.size(), 2u);
    EXPECT_EQ(data->notes[1].font, font);
    EXPECT_EQ(data->notes[1].textColour, ColourText(chosen));
}

TEST_F(FontChoiceTest, SetFontAppliesTheEffectsOnOkAndNothingOnCancel)
{
    const WindowInfo note = StartWithNote();
    TypeIntoNote(note, "struck");
    const struct
    {
        const char* name;
        std::vector<std::string> keys;
        const char* effects; ///< the stored font's underline and strike-out flags afterwards
    } answers[] = {
        {"Cancel", {"alt+u", "alt+s", "Escape"}, ",0,0"},
        // The first Escape in the search field clears the search, the next one cancels.
        {"Escape from the search", {"x", "Escape", "Escape"}, ",0,0"},
        {"OK", {"alt+s", "alt+o"}, ",0,1"},
    };
    for (const auto& answer : answers)
    {
        SCOPED_TRACE(answer.name);
        OpenSetFont(note);
        const WindowInfo dialog = WaitForDialog();
        const std::vector<std::string> owner = desktop.Property(dialog.id, "WM_TRANSIENT_FOR");
        ASSERT_EQ(owner.size(), 1u);
        EXPECT_EQ(std::stoul(owner[0], nullptr, 16), note.id) << "the note owns the dialog";
        desktop.PressKeys(answer.keys);
        ASSERT_TRUE(WaitUntil([&] { return desktop.IsGone(dialog.id); }));
        // A press on the strip saves what the note has.
        SaveCounter saves(dataFile);
        desktop.MoveMouse(note.x + 60, note.y + 10);
        desktop.MouseDown();
        desktop.MouseUp();
        ASSERT_EQ(saves.WaitForSaves(1), 1);
        const std::optional<DataFileContent> data = dataFile.Parse();
        ASSERT_TRUE(data.has_value());
        ASSERT_EQ(data->notes.size(), 1u);
        const std::string& font = data->notes[0].font;
        EXPECT_EQ(font.substr(font.size() - 4), answer.effects) << font;
        EXPECT_EQ(data->notes[0].text, "struck");
    }
}

TEST_F(FontChoiceTest, EndOfSessionWithTheColourChooserOpenSavesAndEnds)
{
    const WindowInfo note = StartWithNote();
    TypeIntoNote(note, "kept");
    TrayOf(*process).Choose(TrayMenuItem::DefaultFont);
    const WindowInfo dialog = WaitForDialog();
    OpenColourChooser(ColourButton(dialog, black));

    process->Signal(SIGTERM);
    EXPECT_EQ(process->WaitForExit(10s), ExitedWith(0)) << process->Stderr();
    const std::optional<DataFileContent> data = dataFile.Parse();
    ASSERT_TRUE(data.has_value());
    ASSERT_EQ(data->notes.size(), 1u);
    EXPECT_EQ(data->notes[0].text, "kept");
    EXPECT_EQ(data->defaultTextColour, "0,0,0") << "the open dialog was cancelled";
    EXPECT_EQ(process->Stderr(), "") << "no toolkit complaints on the way out";
}
} // namespace

#include "E2eTest.h"
#include "NotePopup.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <sstream>

namespace
{
using namespace std::chrono_literals;

// A spot of the bare desktop, away from every note of these tests.
constexpr int desktopX = 5;
constexpr int desktopY = 5;

// The blue swatch of the options popup, in the popup's own coordinates.
constexpr Point blueSwatch{16, 52};

std::string Geometry(int x, int y, int width, int height)
{
    std::ostringstream text;
    text << x << "," << y << "," << width << "," << height;
    return text.str();
}

std::string Geometry(const WindowInfo& window)
{
    return Geometry(window.x, window.y, window.width, window.height);
}

/// Busy processes beside the test, so that Norvale and the window manager run on a machine
/// where events pile up; ended with the object.
class CpuLoad
{
public:
    CpuLoad(const XSession& session, int count)
    {
        for (int i = 0; i < count; ++i)
            hogs.push_back(std::make_unique<ChildProcess>(std::vector<std::string>{"yes"},
                                                          session.Env(), ChildProcess::Options{}));
    }

private:
    std::vector<std::unique_ptr<ChildProcess>> hogs;
};

class EverydayUseTest : public E2eTest
{
protected:
    /// Starts Norvale and makes a note by double-clicking the tray icon.
    WindowInfo NewNote()
    {
        NorvaleProcess& norvale = StartNorvaleInTray();
        process = &norvale;
        pid = norvale.Pid();
        return NewNoteFromTray(norvale);
    }

    /// Clicks the note icon, waits until the options popup is active, clicks `point` of it
    /// and waits until it has closed.
    void ChooseInPopup(const WindowInfo& note, const Point& point) const
    {
        const NotePopup popups(desktop, pid);
        popups.Choose(popups.Open(note), point);
    }

    /// Answers the dialog of the process that shows now with `key`.
    void AnswerDialog(const std::string& key) const
    {
        std::vector<WindowInfo> dialogs;
        if (!WaitUntil([&] { return !(dialogs = desktop.DialogWindows(pid)).empty(); }))
            throw std::runtime_error("no dialog showed");
        if (!desktop.Activate(dialogs[0].id))
            throw std::runtime_error("the dialog did not become active");
        desktop.PressKeys({key});
        if (!WaitUntil([&] { return desktop.IsGone(dialogs[0].id); }))
            throw std::runtime_error("the dialog stayed open");
    }

    bool WaitUntilActive(const WindowInfo& window) const
    {
        return WaitUntil([&] { return desktop.ActiveWindow() == window.id; }, 5s);
    }

    /// The stored text of every note, in file order.
    std::vector<std::string> StoredTexts() const
    {
        std::vector<std::string> texts;
        if (const std::optional<DataFileContent> data = dataFile.Parse())
            for (const NoteRecord& note : data->notes)
                texts.push_back(note.text);
        return texts;
    }

    /// The geometries of the notes that are shown, in the order of `notes`.
    std::vector<std::string> ShownGeometries(const std::vector<WindowInfo>& notes) const
    {
        std::vector<std::string> geometries;
        for (const WindowInfo& note : notes)
            if (const std::optional<WindowInfo> now = desktop.Info(note.id); now && now->viewable)
                geometries.push_back(Geometry(*now));
        return geometries;
    }

    /// The stored geometries of every note, in file order.
    std::vector<std::string> StoredGeometries() const
    {
        std::vector<std::string> geometries;
        if (const std::optional<DataFileContent> data = dataFile.Parse())
            for (const NoteRecord& note : data->notes)
                geometries.push_back(note.geometry);
        return geometries;
    }

    NorvaleProcess* process = nullptr;
    pid_t pid = -1;
};

TEST_F(EverydayUseTest, NotesComeBackWhereTheyStoodThroughManyHideAllRoundTripsUnderLoad)
{
    // Fourteen notes in a grid, clear of the tray at the bottom right.
    DataFileContent data = PlainData({});
    std::vector<std::string> expected;
    for (int i = 0; i < 14; ++i)
    {
        const std::string geometry = Geometry(40 + (i % 5) * 240, 40 + (i / 5) * 220, 200, 100);
        expected.push_back(geometry);
        data.notes.push_back(PlainNote(geometry, "note " + std::to_string(i)));
    }
    dataFile.Write(FormatDataFile(data));
    const CpuLoad load(session, 2);

    NorvaleProcess& norvale = StartNorvaleInTray();
    const Tray tray = TrayOf(norvale);
    const std::vector<WindowInfo> notes = desktop.WaitForNotes(norvale.Pid(), expected.size());
    ASSERT_EQ(notes.size(), expected.size());
    // Polled gently: every look at a note is a program run on a busy machine.
    const auto interval = 250ms;
    ASSERT_TRUE(WaitUntil([&] { return ShownGeometries(notes) == expected; }, 20s, interval));

    // The user moves one note by its title strip; that is its place from now on.
    desktop.MoveMouse(notes[3].x + 60, notes[3].y + 10);
    desktop.MouseDown();
    for (int step = 1; step <= 4; ++step)
        desktop.MoveMouse(notes[3].x + 60 + 10 * step, notes[3].y + 10 + 6 * step);
    desktop.MouseUp();
    expected[3] = Geometry(notes[3].x + 40, notes[3].y + 24, 200, 100);
    EXPECT_TRUE(WaitUntil([&] { return ShownGeometries(notes) == expected; }, 20s, interval));

    for (int round = 1; round <= 5; ++round)
    {
        SCOPED_TRACE("round trip " + std::to_string(round));
        std::optional<std::string> before = dataFile.Read();
        tray.Choose(TrayMenuItem::HideAll);
        ASSERT_TRUE(WaitUntil([&] { return ShownGeometries(notes).empty(); }, 20s, interval));
        ASSERT_TRUE(dataFile.WaitForChange(before));
        EXPECT_EQ(StoredGeometries(), expected) << "saved while hidden";

        before = dataFile.Read();
        tray.Choose(TrayMenuItem::HideAll);
        EXPECT_TRUE(WaitUntil([&] { return ShownGeometries(notes).size() == expected.size(); }, 20s,
                              interval));
        ASSERT_TRUE(dataFile.WaitForChange(before));
        EXPECT_EQ(ShownGeometries(notes), expected) << "shown again";
        EXPECT_EQ(StoredGeometries(), expected) << "saved once shown";
    }
}

// A move the window manager makes (openbox moves a window dragged with Alt held) is where the
// note stands from then on: it is saved there, also while hidden, and comes back there.
TEST_F(EverydayUseTest, ANoteTheWindowManagerMovedIsSavedAndComesBackWhereItWasMoved)
{
    const WindowInfo note = NewNote();
    const Tray tray = TrayOf(*process);
    const int grabX = note.x + note.width / 2;
    const int grabY = note.y + 60;
    desktop.MoveMouse(grabX, grabY);
    desktop.KeyDown("alt");
    desktop.MouseDown();
    for (int step = 1; step <= 5; ++step)
        desktop.MoveMouse(grabX + 30 * step, grabY + 20 * step);
    desktop.MouseUp();
    desktop.KeyUp("alt");
    const std::vector<WindowInfo> notes{note};
    const std::vector<std::string> moved{
        Geometry(note.x + 150, note.y + 100, note.width, note.height)};
    ASSERT_TRUE(WaitUntil([&] { return ShownGeometries(notes) == moved; }));

    std::optional<std::string> before = dataFile.Read();
    tray.Choose(TrayMenuItem::HideAll);
    ASSERT_TRUE(WaitUntil([&] { return ShownGeometries(notes).empty(); }));
    ASSERT_TRUE(dataFile.WaitForChange(before));
    EXPECT_EQ(StoredGeometries(), moved) << "saved while hidden";

    tray.Choose(TrayMenuItem::HideAll);
    EXPECT_TRUE(WaitUntil([&] { return ShownGeometries(notes) == moved; })) << "shown again";
}

TEST_F(EverydayUseTest, KeyboardComesBackToTheNoteAfterEveryChoiceAndStaysInItsText)
{
    const WindowInfo note = NewNote();
    ASSERT_TRUE(WaitUntilActive(note)) << "a new note is active";
    desktop.TypeText("a");

    // A colour choice leaves the note active, so a click elsewhere saves it.
    SaveCounter saves(dataFile);
    ChooseInPopup(note, blueSwatch);
    ASSERT_TRUE(WaitUntilActive(note)) << "after a colour";
    desktop.Click(desktopX, desktopY);
    // The popup's activation saved the typed letter; leaving the note saves the colour.
    ASSERT_EQ(saves.WaitForSaves(2), 2);
    EXPECT_EQ(dataFile.Parse()->notes.at(0).noteColour, "135,206,235");
    ASSERT_TRUE(desktop.Activate(note.id));
    desktop.TypeText("b");

    const struct
    {
        const char* name;
        std::function<void()> choose;
        const char* types; ///< what the choice itself puts into the text
    } choices[] = {
        {"On Top", [&] { ChooseInPopup(note, NotePopup::onTopBox); }, ""},
        {"Word Wrap", [&] { ChooseInPopup(note, NotePopup::wordWrapBox); }, ""},
        {"Delete? answered Cancel",
         [&]
         {
             desktop.Click(note.x + note.width - 13, note.y + 13);
             AnswerDialog("Escape");
         },
         ""},
        {"Set Font cancelled",
         [&]
         {
             ChooseInPopup(note, NotePopup::setFontButton);
             AnswerDialog("Escape");
         },
         ""},
        {"Escape in the popup",
         [&]
         {
             const NotePopup popups(desktop, pid);
             const WindowInfo popup = popups.Open(note);
             desktop.PressKeys({"Escape"});
             if (!WaitUntil([&] { return desktop.IsGone(popup.id); }))
                 throw std::runtime_error("Escape left the popup open");
         },
         ""},
        {"a press on the title strip", [&] { desktop.Click(note.x + 60, note.y + 10); }, ""},
        {"Tab", [&] { desktop.PressKeys({"Tab"}); }, "\t"},
        {"Shift+Tab", [&] { desktop.PressKeys({"shift+Tab"}); }, ""},
    };
    std::string typed = "ab";
    char letter = 'c';
    for (const auto& choice : choices)
    {
        SCOPED_TRACE(choice.name);
        choice.choose();
        EXPECT_TRUE(WaitUntilActive(note));
        desktop.TypeText(std::string(1, letter));
        typed += choice.types + std::string(1, letter++);
    }
    // Had Tab selected the text, the next letter would have replaced it.
    EXPECT_EQ(CopyNoteText(note), typed);
    const std::optional<DataFileContent> stored = dataFile.Parse();
    ASSERT_TRUE(stored.has_value());
    EXPECT_EQ(stored->notes.at(0).noteColour, "135,206,235") << "Escape changed nothing";
}

TEST_F(EverydayUseTest, TurningHideAllOffActivatesTheLastNoteSoTypingGoesOn)
{
    const DataFileContent data =
        PlainData({PlainNote("100,100,200,100", "first"), PlainNote("400,100,200,100", "second"),
                   PlainNote("700,100,200,100", "last")});
    dataFile.Write(FormatDataFile(data));
    NorvaleProcess& norvale = StartNorvaleInTray();
    const Tray tray = TrayOf(norvale);
    const std::vector<WindowInfo> notes = desktop.WaitForNotes(norvale.Pid(), 3);
    ASSERT_EQ(notes.size(), 3u);

    tray.Choose(TrayMenuItem::HideAll);
    ASSERT_TRUE(WaitUntil([&] { return desktop.NoteWindows(norvale.Pid()).empty(); }));
    tray.Choose(TrayMenuItem::HideAll);
    ASSERT_EQ(desktop.WaitForNotes(norvale.Pid(), 3).size(), 3u);
    ASSERT_TRUE(WaitUntilActive(notes[2]));
    desktop.PressKeys({"ctrl+End"});
    desktop.TypeText(" typed");
    const std::optional<std::string> before = dataFile.Read();
    desktop.Click(desktopX, desktopY);
    ASSERT_TRUE(dataFile.WaitForChange(before));
    EXPECT_EQ(StoredTexts(), (std::vector<std::string>{"first", "second", "last typed"}));
}

TEST_F(EverydayUseTest, PasteTakesEveryTextFormAndTheViewFollowsTheCaret)
{
    // Sixty lines, so that the view can stand away from the end of the text.
    std::string filler;
    for (int i = 0; i < 60; ++i)
        filler += "filler\n";
    const DataFileContent data = PlainData({PlainNote("300,200,200,100", "")});
    dataFile.Write(FormatDataFile(data));
    NorvaleProcess& norvale = StartNorvaleInTray();
    pid = norvale.Pid();
    const std::vector<WindowInfo> notes = desktop.WaitForNotes(pid, 1);
    ASSERT_EQ(notes.size(), 1u);
    const WindowInfo& note = notes[0];

    /// Offers `text` on the clipboard in the one form `target`, as xclip does.
    const auto offer = [&](const std::string& target, const std::string& text)
    {
        const std::string path = session.LogPath("clipboard-text", "txt");
        std::ofstream(path, std::ios::binary) << text;
        auto owner = session.Launch(
            {"xclip", "-quiet", "-selection", "clipboard", "-t", target, path}, "xclip");
        // The one form offered tells xclip's clipboard from the one before it, which may
        // offer that form among others.
        const auto onlyTarget = [&]
        {
            const std::vector<std::string> offered = desktop.ClipboardTargets();
            return std::find(offered.begin(), offered.end(), target) != offered.end() &&
                   std::all_of(offered.begin(), offered.end(),
                               [&](const std::string& form)
                               { return form == target || form == "TARGETS"; });
        };
        if (!WaitUntil(onlyTarget))
            throw std::runtime_error("xclip did not take the clipboard");
        return owner;
    };

    for (const char* target : {"UTF8_STRING", "text/plain;charset=utf-8", "STRING"})
    {
        SCOPED_TRACE(target);
        FocusNoteText(note);
        desktop.PressKeys({"ctrl+a", "Delete"});
        desktop.TypeText("[xyz]");
        desktop.PressKeys({"Left", "shift+Left", "shift+Left", "shift+Left"});
        const std::string text =
            std::string(target) == "STRING" ? "plain text" : "caf\u00e9 \u2713 text";
        const auto owner = offer(target, text);
        desktop.PressKeys({"ctrl+v"});
        EXPECT_EQ(CopyNoteText(note), "[" + text + "]");
    }

    // A paste at the start of a long text: its last line stands where the caret ends up.
    FocusNoteText(note);
    desktop.PressKeys({"ctrl+a", "Delete"});
    {
        const auto owner = offer("UTF8_STRING", filler);
        desktop.PressKeys({"ctrl+v", "ctrl+Home"});
    }
    const Image top = desktop.GrabSettled(note);
    ASSERT_GT(top.CountDarker(5, 22, note.width - 5, note.height - 5, 100), 0);
    const auto owner = offer("UTF8_STRING", std::string(80, '\n') + "WWWWWWWW");
    desktop.PressKeys({"ctrl+v"});
    EXPECT_TRUE(WaitUntil(
        [&]
        {
            const Image shown = desktop.Grab(note);
            return shown.CountDarker(5, 22, 80, note.height - 5, 100) > 100;
        }))
        << "the pasted last line is in view";
}

TEST_F(EverydayUseTest, TrayMenuWhileADialogIsOpenOffersWhatWorksAndExitAnswersTheDialog)
{
    const struct
    {
        const char* dialog;
        Point opener; ///< in the note, or in the popup when `fromPopup`
        bool fromPopup;
    } cases[] = {{"Delete?", {-13, 13}, false}, {"Set Font", NotePopup::setFontButton, true}};
    for (const auto& open : cases)
    {
        SCOPED_TRACE(open.dialog);
        const std::string autostart = session.ConfigHome() + "/autostart/norvale.desktop";
        std::filesystem::remove(autostart);
        std::filesystem::remove(dataFile.Path());
        const WindowInfo note = NewNote();
        TypeIntoNote(note, "kept");
        if (open.fromPopup)
            ChooseInPopup(note, open.opener);
        else
            desktop.Click(note.x + note.width + open.opener.x, note.y + open.opener.y);
        ASSERT_TRUE(WaitUntil([&] { return !desktop.DialogWindows(pid).empty(); }));

        // Only Auto Start and Exit can be chosen: a single Down selects Auto Start, a second
        // one Exit.
        const Tray tray(desktop, pid);
        std::optional<WindowInfo> menu = tray.OpenMenu();
        ASSERT_TRUE(menu.has_value());
        desktop.PressKeys({"Down", "Return"});
        ASSERT_TRUE(WaitUntil([&] { return desktop.IsGone(menu->id); }));
        EXPECT_TRUE(WaitUntil([&] { return std::filesystem::exists(autostart); }))
            << "Auto Start works";
        EXPECT_EQ(desktop.NoteWindows(pid).size(), 1u);

        SaveCounter saves(dataFile);
        menu = tray.OpenMenu();
        ASSERT_TRUE(menu.has_value());
        desktop.PressKeys({"Down", "Down", "Return"});
        EXPECT_EQ(process->WaitForExit(20s), ExitedWith(0)) << "Exit ends the program";
        EXPECT_EQ(saves.WaitForSaves(1), 1) << "Exit saves";
        EXPECT_EQ(StoredTexts(), std::vector<std::string>{"kept"});
    }
}

TEST_F(EverydayUseTest, StripButtonsShowAtRestOnceThePopupOrADialogTookThePointer)
{
    const WindowInfo note = NewNote();
    // Besides the strip's colour: the note icon's colours, and the cross's dark red at rest.
    const std::vector<Rgb> menuIcon = {{230, 230, 167}, {105, 105, 105}, {132, 132, 0},
                                       {255, 255, 0},   {132, 132, 132}, {198, 198, 198},
                                       {255, 255, 255}};
    const std::vector<Rgb> crossAtRest = {{230, 230, 167}, {132, 0, 0}};
    const auto others = [](const Image& image, int left, const std::vector<Rgb>& colours)
    {
        int count = 0;
        for (int y = 5; y < 21; ++y)
            for (int x = left; x < left + 16; ++x)
                count += std::find(colours.begin(), colours.end(), image.At(x, y)) == colours.end();
        return count;
    };
    const struct
    {
        const char* name;
        std::function<void()> takePointer;
    } cases[] = {
        {"the first swatch chosen in the popup",
         [&] {
             ChooseInPopup(note, {16, 12});
         }},
        {"Delete? answered Cancel",
         [&]
         {
             desktop.Click(note.x + note.width - 13, note.y + 13);
             AnswerDialog("Escape");
         }},
    };
    for (const auto& taking : cases)
    {
        SCOPED_TRACE(taking.name);
        taking.takePointer();
        desktop.MoveMouse(desktopX, desktopY + 300);
        const Image shown = desktop.GrabSettled(note);
        EXPECT_EQ(others(shown, 5, menuIcon), 0) << "the note icon";
        EXPECT_EQ(others(shown, note.width - 21, crossAtRest), 0) << "the cross";
    }
}
TEST_F(EverydayUseTest, AllNotesFollowsANoteThatArrivesFromAnotherMachine)
{
    DataFileContent data = PlainData({PlainNote(Geometry(40, 40, 200, 100), "first"),
                                      PlainNote(Geometry(300, 40, 200, 100), "second")});
    dataFile.Write(FormatDataFile(data));
    NorvaleProcess& norvale = StartNorvaleInTray();
    pid = norvale.Pid();
    ASSERT_EQ(desktop.WaitForNotes(pid, 2).size(), 2u);
    TrayOf(norvale).Choose(TrayMenuItem::AllNotes);
    std::optional<WindowInfo> window;
    ASSERT_TRUE(
        WaitUntil([&] { return (window = desktop.FindWindowByTitle("All Notes")).has_value(); }));
    ASSERT_TRUE(WaitUntilActive(*window));
    desktop.TypeText("comet");

    // The sync engine brings the file with a note another machine made.
    data.notes.push_back(PlainNote(Geometry(40, 300, 200, 100), "a comet from afar"));
    dataFile.Write(FormatDataFile(data));
    std::vector<WindowInfo> notes;
    ASSERT_TRUE(WaitUntil([&] { return (notes = desktop.NoteWindows(pid)).size() == 3; }));
    const auto arrived = std::find_if(notes.begin(), notes.end(), [](const WindowInfo& note)
                                      { return Geometry(note) == Geometry(40, 300, 200, 100); });
    ASSERT_NE(arrived, notes.end());
    ASSERT_TRUE(WaitUntilActive(*window)) << "the arrival leaves the keyboard in the search";
    desktop.PressKeys({"Return"});
    EXPECT_TRUE(WaitUntilActive(*arrived)) << "the arrived note was in the list, and chosen";
}

} // namespace

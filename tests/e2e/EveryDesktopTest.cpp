// The core of everyday use, with real input, on each window manager a Linux desktop runs on X11:
// notes keep their exact size and place, follow the pointer, and every window of Norvale shows
// its whole content, whichever window manager frames it.
#include "E2eTest.h"
#include "NotePopup.h"

#include <algorithm>
#include <filesystem>
#include <sstream>

namespace
{
using namespace std::chrono_literals;
namespace fs = std::filesystem;

// Screenshots are copied here as well, since a session's folder goes with a passing test.
const char* const shotsDir = "/tmp/e2e-desktop-shots";

// Writes the same "x,y,width,height" form that the data file stores, so a window and a stored note
// can be compared as plain strings, exact to the pixel.
std::string Geometry(const WindowInfo& window)
{
    std::ostringstream text;
    text << window.x << "," << window.y << "," << window.width << "," << window.height;
    return text.str();
}

bool Contains(const std::vector<std::string>& values, const std::string& value)
{
    return std::find(values.begin(), values.end(), value) != values.end();
}

class EveryDesktopTest : public E2eTest, public ::testing::WithParamInterface<std::string>
{
protected:
    // The tray host starts once the window manager runs: a second one started before it would
    // stand in the same corner, and could lie over the icon and take its clicks.
    EveryDesktopTest()
    {
        windowManagerAtStart = false;
        trayHostAtStart = false;
    }

    void SetUp() override
    {
        E2eTest::SetUp();
        session.StartWindowManager(GetParam());
        session.StartTrayHost();
    }

    // Points `pid` and `running` at the new process, so after a restart the window helpers look at
    // the latest run. The returned reference is still used for an earlier run's error output.
    NorvaleProcess& Start()
    {
        NorvaleProcess& started = StartNorvaleInTray();
        pid = started.Pid();
        running = &started;
        return started;
    }

    /// Starts Norvale on a data file of one note with `geometry` and returns the note once it
    /// shows.
    WindowInfo StartWithOneNote(const std::string& geometry, const std::string& text)
    {
        // The file has to be in place before Start(), as its note is what the new process is
        // expected to show.
        dataFile.Write(FormatDataFile(PlainData({PlainNote(geometry, text)})));
        Start();
        const std::vector<WindowInfo> notes = desktop.WaitForNotes(pid, 1);
        if (notes.size() != 1)
            throw std::runtime_error("the stored note did not show");
        return notes[0];
    }

    /// The note as it stands now.
    WindowInfo Current(const WindowInfo& note) const
    {
        const std::optional<WindowInfo> now = desktop.Info(note.id);
        if (!now)
            throw std::runtime_error("the note's window is gone");
        return *now;
    }

    // Unlike Current(), a window that is gone does not throw here: it counts as not there yet, and
    // the result is false after five seconds.
    bool WaitForGeometry(const WindowInfo& window, const std::string& geometry) const
    {
        return WaitUntil(
            [&]
            {
                const std::optional<WindowInfo> now = desktop.Info(window.id);
                return now && Geometry(*now) == geometry;
            },
            5s);
    }

    /// The notes of the data file, as geometries.
    std::vector<std::string> StoredGeometries() const
    {
        // Keeps the file's order. A file that cannot be parsed gives an empty list, which then
        // fails the caller's comparison.
        std::vector<std::string> geometries;
        if (const std::optional<DataFileContent> data = dataFile.Parse())
            for (const NoteRecord& note : data->notes)
                geometries.push_back(note.geometry);
        return geometries;
    }

    // Sorted as text, because the order of the windows need not be that of the file. Compare it
    // only with a list sorted the same way.
    std::vector<std::string> ShownGeometries() const
    {
        std::vector<std::string> geometries;
        for (const WindowInfo& note : desktop.NoteWindows(pid))
            geometries.push_back(Geometry(note));
        std::sort(geometries.begin(), geometries.end());
        return geometries;
    }

    /// Ends Norvale as a log-out does and waits for its save.
    void End(NorvaleProcess& norvale) const
    {
        // Callers read the data file only after this returns, when the process has exited and can
        // write no more. Any end other than exit code 0 throws with the program's error output.
        norvale.Signal(SIGTERM);
        if (norvale.WaitForExit(10s) != ExitedWith(0))
            throw std::runtime_error("Norvale did not end cleanly: " + norvale.Stderr());
    }

    /// Waits until the window shows at least the size it asks the window manager for at least
    /// (its minimum size hint), so that none of its content is cut off.
    ::testing::AssertionResult ShowsWholeContent(const WindowInfo& window) const
    {
        // Zero stands for no hint: a window that states no minimum size passes at the first look.
        int minWidth = 0;
        int minHeight = 0;
        // The hints come as lines of text. Only a line that yields both numbers ends the search;
        // the leading space in the format skips any indentation.
        for (const std::string& line : desktop.Property(window.id, "WM_NORMAL_HINTS"))
            if (std::sscanf(line.c_str(), " program specified minimum size: %d by %d", &minWidth,
                            &minHeight) == 2)
                break;
        // Brings the hint down by the session's scale before it is compared with the window's
        // size. The division rounds down, so 301 at scale 2 asks for 150.
        minWidth /= session.Scale();
        minHeight /= session.Scale();
        WindowInfo now = window;
        const bool whole = WaitUntil(
            [&]
            {
                // Kept outside the lambda so that a failure reports the last size seen, not the
                // one passed in. Current() throws should the window vanish meanwhile.
                now = Current(window);
                return now.width >= minWidth && now.height >= minHeight;
            },
            5s);
        if (whole)
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure()
               << window.name << " shows " << now.width << "x" << now.height << " of at least "
               << minWidth << "x" << minHeight;
    }

    /// Waits for the one dialog window of Norvale and returns it.
    WindowInfo WaitForDialog() const
    {
        // Filled inside the condition, so the list that ended the wait is the one used and front()
        // has an element.
        std::vector<WindowInfo> dialogs;
        if (!WaitUntil([&] { return !(dialogs = desktop.DialogWindows(pid)).empty(); }))
            throw std::runtime_error("no dialog showed");
        return dialogs.front();
    }

    bool WaitForActive(const WindowInfo& window, std::chrono::milliseconds timeout = 5s) const
    {
        return WaitUntil([&] { return desktop.ActiveWindow() == window.id; }, timeout);
    }

    /// Saves a screenshot in the session's folder and a copy named after the window manager in
    /// the screenshots folder.
    void Shot(const std::string& name) const
    {
        const std::string path = Screenshot(name);
        // An existing folder is no error here, and overwriting lets a repeated run replace its own
        // pictures. The window manager's name in front keeps the runs from replacing each other's.
        fs::create_directories(shotsDir);
        fs::copy_file(path, fs::path(shotsDir) / (GetParam() + "-" + name + ".png"),
                      fs::copy_options::overwrite_existing);
    }

    pid_t pid = -1;
    NorvaleProcess* running = nullptr; ///< the last one started
};
} // namespace

// The window manager's name becomes the end of the test's name. GoogleTest accepts only letters,
// digits and underscores there, and no duplicates.
INSTANTIATE_TEST_SUITE_P(, EveryDesktopTest, ::testing::ValuesIn(XSession::WindowManagers()),
                         [](const auto& manager) { return manager.param; });

TEST_P(EveryDesktopTest, NotesKeepTheirExactSizeAndPlaceThroughRestarts)
{
    // The third note is smaller than a note can be made: it comes up at the smallest size.
    dataFile.Write(FormatDataFile(
        PlainData({PlainNote("100,100,200,100", "one"), PlainNote("640,120,489,265", "two"),
                   PlainNote("300,600,30,20", "three")})));
    NorvaleProcess& norvale = Start();
    ASSERT_EQ(desktop.WaitForNotes(pid, 3).size(), 3u);
    TrayOf(norvale).DoubleClick();
    ASSERT_EQ(desktop.WaitForNotes(pid, 4).size(), 4u);
    EXPECT_TRUE(Contains(ShownGeometries(), "516,338,200,100")) << "a new note stands centred";
    End(norvale);
    // In file order: the loaded notes keep theirs and the new one comes last. The third keeps its
    // place 300,600 while its size 30x20 grows to 80x45.
    const std::vector<std::string> expected = {"100,100,200,100", "640,120,489,265",
                                               "300,600,80,45", "516,338,200,100"};
    EXPECT_EQ(StoredGeometries(), expected);

    std::vector<std::string> sorted = expected;
    std::sort(sorted.begin(), sorted.end());
    // The second restart loads what the first one saved, so a shift of even one pixel per run
    // would show up.
    for (int run = 1; run <= 2; ++run)
    {
        SCOPED_TRACE("restart " + std::to_string(run));
        NorvaleProcess& again = Start();
        // The count needs no check of its own, since the comparison that follows covers the whole
        // list.
        desktop.WaitForNotes(pid, 4);
        EXPECT_TRUE(WaitUntil([&] { return ShownGeometries() == sorted; }, 5s))
            << ::testing::PrintToString(ShownGeometries());
        End(again);
        EXPECT_EQ(StoredGeometries(), expected);
    }
    EXPECT_EQ(norvale.Stderr().find("Gtk-CRITICAL"), std::string::npos) << norvale.Stderr();
}

TEST_P(EveryDesktopTest, DragAndCornerResizeLandWhereThePointerWent)
{
    const WindowInfo note = StartWithOneNote("300,200,200,100", "");
    ASSERT_EQ(Geometry(note), "300,200,200,100");

    desktop.MoveMouse(360, 210);
    desktop.MouseDown();
    desktop.MoveMouse(420, 250);
    desktop.MoveMouse(510, 290);
    EXPECT_TRUE(WaitForGeometry(note, "450,280,200,100")) << Current(note);
    desktop.MouseUp();
    // The release saves: the move is over before the grip is pressed.
    EXPECT_TRUE(WaitUntil(
        [&] { return StoredGeometries() == std::vector<std::string>{"450,280,200,100"}; }));

    // The corner grip, pressed 2 pixels in from the note's last column.
    desktop.MoveMouse(648, 370);
    desktop.MouseDown();
    desktop.MoveMouse(700, 400);
    desktop.MoveMouse(748, 420);
    EXPECT_TRUE(WaitForGeometry(note, "450,280,300,150")) << Current(note);
    desktop.MouseUp();
    End(*running);
    EXPECT_EQ(StoredGeometries(), std::vector<std::string>{"450,280,300,150"});
}

TEST_P(EveryDesktopTest, PopupShowsEveryItemAndTheKeyboardComesBackToTheNote)
{
    const WindowInfo note = StartWithOneNote("300,200,240,140", "text");
    const NotePopup popups(desktop, pid);

    // The popup finds itself only at its full size, 88 x 115.
    WindowInfo popup = popups.Open(note);
    Shot("popup");
    popups.Choose(popup, {72, 52}); // the white swatch
    EXPECT_TRUE(WaitForActive(note)) << "after a swatch";
    EXPECT_TRUE(WaitUntil(
        [&] {
            // This pixel lies near the left edge below the title strip, where the note's own
            // colour shows.
            return desktop.Grab(Current(note)).At(2, 50) == Rgb{255, 255, 255};
        }));

    // Choosing closes the popup, so it is opened anew for each choice.
    popup = popups.Open(note);
    popups.Choose(popup, NotePopup::onTopBox);
    EXPECT_TRUE(WaitForActive(note)) << "after On Top";
    EXPECT_TRUE(
        WaitUntil([&] { return Contains(desktop.NetWmState(note.id), "_NET_WM_STATE_ABOVE"); }));

    popup = popups.Open(note);
    // The effect is read from the data file at the end, where wordWrap must be "0".
    popups.Choose(popup, NotePopup::wordWrapBox);
    EXPECT_TRUE(WaitForActive(note)) << "after Word Wrap";

    popup = popups.Open(note);
    popups.Choose(popup, NotePopup::setFontButton);
    const WindowInfo fontDialog = WaitForDialog();
    EXPECT_TRUE(ShowsWholeContent(fontDialog));
    // Checked before Activate() below, which would give the dialog the keyboard and hide that it
    // had not got it by itself.
    EXPECT_TRUE(WaitForActive(fontDialog)) << "the font dialog has the keyboard";
    Shot("font-dialog");
    ASSERT_TRUE(desktop.Activate(fontDialog.id));
    desktop.PressKeys({"Escape"});
    ASSERT_TRUE(WaitUntil([&] { return desktop.IsGone(fontDialog.id); }));
    EXPECT_TRUE(WaitForActive(note)) << "after the font dialog";

    // The position from the start still holds, as nothing in this test moves the note: the click
    // lands at 527,213.
    desktop.Click(note.x + note.width - 13, note.y + 13); // the cross
    const WindowInfo question = WaitForDialog();
    EXPECT_EQ(question.name, "Delete?");
    EXPECT_TRUE(ShowsWholeContent(question));
    ASSERT_TRUE(desktop.Activate(question.id));
    desktop.PressKeys({"Escape"});
    ASSERT_TRUE(WaitUntil([&] { return desktop.IsGone(question.id); }));
    EXPECT_TRUE(WaitForActive(note)) << "after the Delete? box";

    End(*running);
    const std::optional<DataFileContent> stored = dataFile.Parse();
    ASSERT_TRUE(stored.has_value());
    // One note left shows that Escape in the question did not delete it.
    ASSERT_EQ(stored->notes.size(), 1u);
    EXPECT_EQ(stored->notes[0].geometry, "300,200,240,140");
    EXPECT_EQ(stored->notes[0].noteColour, "255,255,255");
    EXPECT_EQ(stored->notes[0].onTop, "1");
    EXPECT_EQ(stored->notes[0].wordWrap, "0");
}

TEST_P(EveryDesktopTest, TheKeyboardAloneChoosesOptionsMovesAndSizesANote)
{
    const WindowInfo note = StartWithOneNote("300,200,240,140", "text");
    const NotePopup popups(desktop, pid);
    FocusNoteText(note);
    const auto openByKeys = [&](const std::string& keys)
    {
        desktop.PressKeys({keys});
        std::optional<WindowInfo> popup;
        if (!WaitUntil([&] { return (popup = popups.Shown()).has_value(); }))
            throw std::runtime_error(keys + " opened no popup");
        if (!WaitForActive(*popup))
            throw std::runtime_error("the popup did not take the keyboard");
        return *popup;
    };

    // Down and right from yellow to lavender, the middle swatch; Space chooses it.
    WindowInfo popup = openByKeys("shift+F10");
    desktop.PressKeys({"Down", "Right"});
    desktop.GrabSettled(Current(popup));
    Shot("popup-keyboard-swatch");
    desktop.PressKeys({"space"});
    ASSERT_TRUE(WaitUntil([&] { return desktop.IsGone(popup.id); }));
    EXPECT_TRUE(WaitForActive(note)) << "after a swatch";
    EXPECT_TRUE(WaitUntil(
        [&] {
            return desktop.Grab(Current(note)).At(2, 50) == Rgb{192, 192, 255};
        }));

    // The Menu key, down past the swatches to On Top.
    popup = openByKeys("Menu");
    desktop.PressKeys({"Down", "Down"});
    desktop.GrabSettled(Current(popup));
    Shot("popup-keyboard-on-top");
    desktop.PressKeys({"Return"});
    ASSERT_TRUE(WaitUntil([&] { return desktop.IsGone(popup.id); }));
    EXPECT_TRUE(WaitForActive(note)) << "after On Top";
    EXPECT_TRUE(
        WaitUntil([&] { return Contains(desktop.NetWmState(note.id), "_NET_WM_STATE_ABOVE"); }));

    popup = openByKeys("shift+F10");
    desktop.PressKeys({"Tab", "Escape"});
    ASSERT_TRUE(WaitUntil([&] { return desktop.IsGone(popup.id); }));
    EXPECT_TRUE(WaitForActive(note)) << "after Escape";

    // Moved right and down by two steps, one step wider, and kept with Enter.
    desktop.PressKeys({"ctrl+shift+m", "Right", "Right", "Down", "Down", "shift+Right", "Return"});
    EXPECT_TRUE(WaitForGeometry(note, "320,220,250,140"));
    EXPECT_TRUE(WaitForActive(note)) << "after moving";
    desktop.TypeText("!");
    End(*running);
    const std::optional<DataFileContent> stored = dataFile.Parse();
    ASSERT_TRUE(stored.has_value());
    ASSERT_EQ(stored->notes.size(), 1u);
    EXPECT_EQ(stored->notes[0].geometry, "320,220,250,140");
    EXPECT_EQ(stored->notes[0].noteColour, "192,192,255");
    EXPECT_EQ(stored->notes[0].onTop, "1");
    EXPECT_EQ(stored->notes[0].text, "text!") << "the keyboard is still in the text, at its end";
}

TEST_P(EveryDesktopTest, HideAllBringsNotesBackWhereTheyStoodAndOnTopStaysAbove)
{
    NoteRecord above = PlainNote("200,200,200,100", "above");
    above.onTop = "1";
    dataFile.Write(FormatDataFile(PlainData({above, PlainNote("260,240,200,100", "below")})));
    NorvaleProcess& norvale = Start();
    ASSERT_EQ(desktop.WaitForNotes(pid, 2).size(), 2u);
    const std::vector<std::string> places = ShownGeometries();
    const Tray tray = TrayOf(norvale);

    tray.Choose(TrayMenuItem::HideAll);
    EXPECT_TRUE(WaitUntil([&] { return desktop.NoteWindows(pid).empty(); }));
    tray.Choose(TrayMenuItem::HideAll);
    EXPECT_TRUE(WaitUntil([&] { return ShownGeometries() == places; }))
        << ::testing::PrintToString(ShownGeometries());

    // A click on the other note makes it active; the On Top note stays above it.
    std::vector<WindowInfo> notes = desktop.NoteWindows(pid);
    ASSERT_EQ(notes.size(), 2u);
    const auto byPlace = [&](const std::string& geometry)
    {
        return *std::find_if(notes.begin(), notes.end(),
                             [&](const WindowInfo& note) { return Geometry(note) == geometry; });
    };
    const WindowInfo top = byPlace("200,200,200,100");
    const WindowInfo other = byPlace("260,240,200,100");
    // mutter may drop a click that comes within a moment of the notes showing again (seen
    // about one run in three), and it leaves the keyboard with the On Top note rather than the
    // last one shown: the click is made again until the note is active.
    ASSERT_TRUE(WaitUntil(
        [&]
        {
            desktop.Click(other.x + 150, other.y + 80);
            return WaitForActive(other, 1s);
        }));
    const auto position = [&](WindowId window)
    {
        const std::vector<WindowId> stack = desktop.StackingOrder();
        return std::find(stack.begin(), stack.end(), window) - stack.begin();
    };
    EXPECT_TRUE(WaitUntil([&] { return position(top.id) > position(other.id); }))
        << "the On Top note is below the active one";
    Shot("notes");
}

TEST_P(EveryDesktopTest, AllNotesFindsANoteBehindTheOthersAndGivesItTheKeyboard)
{
    // A pile of notes, each a little lower and further right than the one before: the fourth
    // lies under eight others.
    std::vector<NoteRecord> pile;
    for (int i = 0; i < 12; ++i)
        pile.push_back(PlainNote(
            std::to_string(200 + 20 * i) + "," + std::to_string(120 + 20 * i) + ",240,140",
            i == 3 ? "the wifi password is hunter2" : "note " + std::to_string(i)));
    dataFile.Write(FormatDataFile(PlainData(pile)));
    NorvaleProcess& norvale = Start();
    ASSERT_EQ(desktop.WaitForNotes(pid, 12).size(), 12u);

    TrayOf(norvale).Choose(TrayMenuItem::AllNotes);
    std::optional<WindowInfo> window;
    ASSERT_TRUE(
        WaitUntil([&] { return (window = desktop.FindWindowByTitle("All Notes")).has_value(); }));
    ASSERT_TRUE(WaitForActive(*window)) << "the window has the keyboard, in its search field";
    desktop.TypeText("WIFI hunter");
    desktop.GrabSettled(Current(*window));
    Shot("all-notes");
    desktop.PressKeys({"Return"});

    std::vector<WindowInfo> notes = desktop.NoteWindows(pid);
    const auto wanted =
        std::find_if(notes.begin(), notes.end(),
                     [](const WindowInfo& note) { return Geometry(note) == "260,180,240,140"; });
    ASSERT_NE(wanted, notes.end());
    EXPECT_TRUE(WaitForActive(*wanted)) << "the note found has the keyboard";
    const auto position = [&](WindowId id)
    {
        const std::vector<WindowId> stack = desktop.StackingOrder();
        return std::find(stack.begin(), stack.end(), id) - stack.begin();
    };
    EXPECT_TRUE(WaitUntil(
        [&]
        {
            return std::all_of(notes.begin(), notes.end(),
                               [&](const WindowInfo& note) {
                                   return note.id == wanted->id ||
                                          position(note.id) < position(wanted->id);
                               });
        }))
        << "the note found stands above the others";

    // The first match is selected: typing takes its place.
    desktop.TypeText("X");
    End(*running);
    const std::optional<DataFileContent> stored = dataFile.Parse();
    ASSERT_TRUE(stored.has_value());
    ASSERT_EQ(stored->notes.size(), 12u);
    EXPECT_EQ(stored->notes[3].text, "the X password is hunter2");
}

TEST_P(EveryDesktopTest, ANoteHiddenAloneStaysAwayThroughHideAllAndARestartUntilShownAgain)
{
    // Forty notes that overlap, in rows clear of the tray.
    std::vector<NoteRecord> notes;
    for (int i = 0; i < 40; ++i)
        notes.push_back(PlainNote(std::to_string(40 + (i % 8) * 120) + "," +
                                      std::to_string(40 + (i / 8) * 110) + ",200,140",
                                  i == 17 ? "the needle in the pile" : "hay " + std::to_string(i)));
    const std::string needle = notes[17].geometry;
    const std::string untouched = FormatDataFile(PlainData(notes));
    dataFile.Write(untouched);
    NorvaleProcess& norvale = Start();
    ASSERT_EQ(desktop.WaitForNotes(pid, 40).size(), 40u);
    const auto shown = [&] { return ShownGeometries(); };
    const auto needleShown = [&]
    {
        const std::vector<std::string> now = shown();
        return std::find(now.begin(), now.end(), needle) != now.end();
    };

    // The middle button opens the window; Tab goes to the list, whose Space puts the note away.
    TrayOf(norvale).MiddleClick();
    std::optional<WindowInfo> window;
    ASSERT_TRUE(
        WaitUntil([&] { return (window = desktop.FindWindowByTitle("All Notes")).has_value(); }));
    ASSERT_TRUE(WaitForActive(*window));
    desktop.TypeText("needle");
    desktop.PressKeys({"Tab", "space"});
    EXPECT_TRUE(WaitUntil([&] { return shown().size() == 39 && !needleShown(); }));
    ASSERT_TRUE(dataFile.WaitForChange(untouched));
    std::optional<DataFileContent> stored = dataFile.Parse();
    ASSERT_TRUE(stored.has_value());
    ASSERT_EQ(stored->notes.size(), 40u);
    EXPECT_EQ(stored->notes[17].geometry, needle + ",hidden");
    EXPECT_EQ(stored->notes[16].geometry, notes[16].geometry);
    desktop.GrabSettled(Current(*window));
    Shot("all-notes-hidden");
    desktop.PressKeys({"Escape"});
    EXPECT_TRUE(WaitUntil([&] { return desktop.IsGone(window->id); })) << "Escape closes it";

    // Hide All on and off brings back every note but that one. The notes are shown in their
    // order and the window manager maps them in the order asked: once the notes after it show,
    // it would have shown too.
    const Tray tray = TrayOf(norvale);
    tray.Choose(TrayMenuItem::HideAll);
    ASSERT_TRUE(WaitUntil([&] { return shown().empty(); }));
    tray.Choose(TrayMenuItem::HideAll);
    ASSERT_TRUE(WaitUntil([&] { return shown().size() == 39; }));
    tray.OpenAndCloseMenu();
    EXPECT_EQ(shown().size(), 39u);
    EXPECT_FALSE(needleShown());

    // A restart keeps it away; Ctrl+F in another note finds it, and Enter brings it back.
    End(norvale);
    NorvaleProcess& again = Start();
    ASSERT_EQ(desktop.WaitForNotes(pid, 39).size(), 39u);
    TrayOf(again).OpenAndCloseMenu();
    EXPECT_EQ(shown().size(), 39u);
    EXPECT_FALSE(needleShown()) << "hidden after a restart";
    const std::vector<WindowInfo> others = desktop.NoteWindows(pid);
    FocusNoteText(others.back());
    desktop.PressKeys({"ctrl+f"});
    ASSERT_TRUE(
        WaitUntil([&] { return (window = desktop.FindWindowByTitle("All Notes")).has_value(); }));
    ASSERT_TRUE(WaitForActive(*window));
    desktop.TypeText("needle");
    desktop.PressKeys({"Return"});
    EXPECT_TRUE(WaitUntil(needleShown));
    const std::vector<WindowInfo> all = desktop.NoteWindows(pid);
    const auto found = std::find_if(all.begin(), all.end(), [&](const WindowInfo& note)
                                    { return Geometry(note) == needle; });
    ASSERT_NE(found, all.end());
    EXPECT_TRUE(WaitForActive(*found)) << "the note brought back has the keyboard";
    End(again);
    EXPECT_EQ(dataFile.Read(), untouched) << "with no note hidden alone, the file is as before";
}

TEST_P(EveryDesktopTest, ANoteDeletedByItsCrossComesBackFromRecentlyDeletedAfterARestart)
{
    NoteRecord pink = PlainNote("420,260,260,150", "deleted by mistake\nwith its second line");
    pink.noteColour = "255,192,203";
    pink.onTop = "1";
    dataFile.Write(FormatDataFile(PlainData({PlainNote("60,60,200,120", "stays"), pink})));
    NorvaleProcess& norvale = Start();
    std::vector<WindowInfo> notes = desktop.WaitForNotes(pid, 2);
    ASSERT_EQ(notes.size(), 2u);
    const auto doomed =
        std::find_if(notes.begin(), notes.end(),
                     [&](const WindowInfo& note) { return Geometry(note) == "420,260,260,150"; });
    ASSERT_NE(doomed, notes.end());
    desktop.Click(doomed->x + doomed->width - 13, doomed->y + 13);
    std::vector<WindowInfo> dialogs;
    ASSERT_TRUE(WaitUntil([&] { return !(dialogs = desktop.DialogWindows(pid)).empty(); }));
    ASSERT_TRUE(WaitForActive(dialogs[0]));
    desktop.PressKeys({"Return"});
    ASSERT_TRUE(WaitUntil([&] { return desktop.IsGone(doomed->id); }));
    End(norvale);

    NorvaleProcess& again = Start();
    ASSERT_EQ(desktop.WaitForNotes(pid, 1).size(), 1u);
    TrayOf(again).Choose(TrayMenuItem::AllNotes);
    std::optional<WindowInfo> window;
    ASSERT_TRUE(
        WaitUntil([&] { return (window = desktop.FindWindowByTitle("All Notes")).has_value(); }));
    ASSERT_TRUE(WaitForActive(*window));
    // From the search field to the list, to the view switch, and over to Recently Deleted.
    desktop.PressKeys({"Tab", "Tab", "Right"});
    desktop.GrabSettled(Current(*window));
    Shot("recently-deleted");
    desktop.PressKeys({"Return"});
    ASSERT_TRUE(WaitUntil([&] { return desktop.NoteWindows(pid).size() == 2; }))
        << "Enter brings it back";
    const std::vector<WindowInfo> back = desktop.NoteWindows(pid);
    const auto restored =
        std::find_if(back.begin(), back.end(),
                     [&](const WindowInfo& note) { return Geometry(note) == "420,260,260,150"; });
    ASSERT_NE(restored, back.end()) << "at its own place and size";
    EXPECT_TRUE(WaitForActive(*restored)) << "with the keyboard";
    End(again);
    const std::optional<DataFileContent> stored = dataFile.Parse();
    ASSERT_TRUE(stored.has_value());
    ASSERT_EQ(stored->notes.size(), 2u);
    EXPECT_EQ(stored->notes[1].geometry, pink.geometry);
    EXPECT_EQ(stored->notes[1].noteColour, pink.noteColour);
    EXPECT_EQ(stored->notes[1].onTop, "1");
    EXPECT_EQ(stored->notes[1].text, pink.text);
}

TEST_P(EveryDesktopTest, AboutBoxAndHelpWindowShowTheirWholeContentAndCloseWithEscape)
{
    NorvaleProcess& norvale = Start();
    const Tray tray = TrayOf(norvale);
    tray.Choose(TrayMenuItem::About);
    std::optional<WindowInfo> about;
    ASSERT_TRUE(WaitUntil(
        [&] { return (about = desktop.FindWindowByTitle("About Norvale")).has_value(); }));
    EXPECT_TRUE(ShowsWholeContent(*about));
    Shot("about");
    // Makes sure that Escape reaches this window and no other.
    ASSERT_TRUE(desktop.Activate(about->id));
    desktop.PressKeys({"Escape"});
    EXPECT_TRUE(WaitUntil([&] { return desktop.IsGone(about->id); }));

    tray.Choose(TrayMenuItem::Help);
    std::optional<WindowInfo> help;
    ASSERT_TRUE(
        WaitUntil([&] { return (help = desktop.FindWindowByTitle("Norvale Help")).has_value(); }));
    EXPECT_TRUE(ShowsWholeContent(*help));
    // A floor besides the minimum size hint, which may be small or absent and would then let a
    // tiny help window pass.
    EXPECT_GE(help->width, 300);
    EXPECT_GE(help->height, 300);
    Shot("help");
    ASSERT_TRUE(desktop.Activate(help->id));
    desktop.PressKeys({"Escape"});
    EXPECT_TRUE(WaitUntil([&] { return desktop.IsGone(help->id); })) << "Escape closes it";
}

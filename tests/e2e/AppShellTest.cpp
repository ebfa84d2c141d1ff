/*
 * Drives the real Norvale program on a 1280 x 800 screen and checks what a user would meet: tray
 * icon, note windows, menus, message boxes, exit status and the data file. A typical test starts a
 * process, acts through the tray or with simulated keys and clicks, polls until the windows show
 * the result, and often ends the process before it reads back what was saved. Polling matters
 * because the program runs on its own and answers late. The fixtures differ in whether a tray host
 * and a window manager run when the test begins. Runs within one test share the data file, so
 * later runs find earlier notes.
 */
#include "E2eTest.h"

#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <iterator>
#include <thread>

namespace
{
using namespace std::chrono_literals;

// A new note is built at 248 x 124, centred on the 1280 x 800 screen, and then shrunk to
// 200 x 100 in place.
constexpr int noteX = (1280 - 248) / 2;
// Works out to 338, as noteX does to 516. Both are the corner of the larger 248 x 124 size,
// because shrinking a note leaves its top left corner where it was.
constexpr int noteY = (800 - 124) / 2;
constexpr int noteWidth = 200;
constexpr int noteHeight = 100;

/// How wide the dark ink of a note's text is, in pixels, from its leftmost to its rightmost
/// dark column (0 when there is none).
int InkWidth(const Image& note)
{
    // The two bounds start crossed, so a note without a dark column leaves right below left and
    // the result is 0.
    int left = note.width;
    int right = -1;
    // Leaves out 5 pixels at either side, and starts at row 22 to keep the title strip out of the
    // measurement. In a 200 pixels wide note the columns 5 to 194 are looked at, one at a time.
    for (int x = 5; x < note.width - 5; ++x)
        if (note.CountDarker(x, 22, x + 1, note.height - 5, 100) > 0)
        {
            left = std::min(left, x);
            right = std::max(right, x);
        }
    // Both end columns count, hence the + 1: dark columns from 10 to 14 give a width of 5. Gaps
    // between letters are included.
    return right < left ? 0 : right - left + 1;
}

bool Contains(const std::vector<std::string>& values, const std::string& value)
{
    return std::find(values.begin(), values.end(), value) != values.end();
}

/// Where the window stands in the window manager's stacking order (0 at the bottom), or -1.
int StackPosition(const std::vector<WindowId>& stack, WindowId window)
{
    // A window that is not in the stack gets -1 and so compares as lower than any window that is.
    // Callers that expect one window above another therefore also check that the lower one is at 0
    // or more.
    const auto found = std::find(stack.begin(), stack.end(), window);
    return found == stack.end() ? -1 : static_cast<int>(found - stack.begin());
}

// Gives the texts in the order of the file, and an empty list when there is no parsed content.
// That lets a test poll it while the file does not exist yet or cannot be parsed.
std::vector<std::string> StoredTexts(const std::optional<DataFileContent>& data)
{
    std::vector<std::string> texts;
    if (data)
        for (const NoteRecord& note : data->notes)
            texts.push_back(note.text);
    return texts;
}

DataFileContent OneNote(const std::string& text)
{
    return PlainData({PlainNote("200,150,240,120", text)});
}

class AppShellTest : public E2eTest
{
};

class AppShellWithoutTrayTest : public E2eTest
{
protected:
    // Set in the constructor because GoogleTest constructs the fixture before it calls SetUp. The
    // test can then start a tray host itself, at the moment it needs one.
    AppShellWithoutTrayTest() { trayHostAtStart = false; }
};

class AppShellWithoutDesktopTest : public E2eTest
{
protected:
    // Neither a window manager nor a tray host: for what the program must manage on a bare X
    // server, or with no display at all.
    AppShellWithoutDesktopTest()
    {
        windowManagerAtStart = false;
        trayHostAtStart = false;
    }
};

TEST_F(AppShellTest, ShowsItsIconInTheTrayAndNoWindow)
{
    NorvaleProcess& norvale = StartNorvaleInTray();
    const Tray tray = TrayOf(norvale);

    // Dereferenced without a check, which relies on StartNorvaleInTray returning only once the
    // icon shows.
    const WindowInfo icon = *tray.Icon();
    // Tray hosts may size the icon a little differently, so anything from 16 to 24 pixels a side
    // passes.
    EXPECT_GE(icon.width, 16);
    EXPECT_LE(icon.width, 24);
    EXPECT_GE(icon.height, 16);
    EXPECT_LE(icon.height, 24);

    // A press on the icon raises the notes there are; the hidden main window stays hidden.
    tray.Click();
    // Gives a window that should not appear the time to do so; without the pause the loop below
    // could look too early and pass for nothing.
    Settle(norvale);
    for (const WindowId window : desktop.WindowsOf(norvale.Pid()))
    {
        // A window can vanish between being listed and being asked about, so the answer may be
        // empty. Override-redirect windows are those that bypass the window manager, such as menus
        // and tooltips, and are not counted.
        const std::optional<WindowInfo> info = desktop.Info(window);
        if (info && info->viewable && !info->overrideRedirect)
        {
            EXPECT_EQ(window, icon.id) << "a window besides the icon shows: " << *info;
        }
    }
    EXPECT_TRUE(norvale.IsRunning());
}

TEST_F(AppShellTest, DoubleClickShowsOneNewNoteWhereACentredWindowWouldStand)
{
    NorvaleProcess& norvale = StartNorvaleInTray();
    const Tray tray = TrayOf(norvale);

    tray.DoubleClick();
    const std::vector<WindowInfo> notes = desktop.WaitForNotes(norvale.Pid(), 1);
    // Fatal, because the lines below index into the list.
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_EQ(notes[0].x, noteX);
    EXPECT_EQ(notes[0].y, noteY);
    EXPECT_EQ(notes[0].width, noteWidth);
    EXPECT_EQ(notes[0].height, noteHeight);
    // A yellow note: its body and its empty text area.
    const Image yellow = desktop.GrabSettled(notes[0]);
    // The first sample, at (2, 50), lies at the left edge outside the text area; the second, at
    // (100, 80), lies inside it.
    EXPECT_EQ(yellow.At(2, noteHeight / 2), (Rgb{255, 255, 192}));
    EXPECT_EQ(yellow.At(noteWidth / 2, noteHeight - 20), (Rgb{255, 255, 192}));
    // This state is the window manager's mark for a window kept above others, which a new note
    // must not have.
    EXPECT_FALSE(Contains(desktop.NetWmState(notes[0].id), "_NET_WM_STATE_ABOVE"));
    // The new note takes the keyboard at once: typing needs no click into it first.
    EXPECT_TRUE(WaitUntil([&] { return desktop.ActiveWindow() == notes[0].id; }));
    desktop.TypeText("at once");
    // The point lies outside the note, which covers 516 to 715 across and 338 to 437 down.
    desktop.Click(100, 100); // deactivating the changed note saves it
    EXPECT_TRUE(WaitUntil([&] { return Contains(StoredTexts(dataFile.Parse()), "at once"); }));

    // A double-click makes one note, not two; a single press makes none.
    Settle(norvale);
    // Counted only after Settle, since a wrong second note could come after the wait for the first
    // one has already ended.
    EXPECT_EQ(desktop.NoteWindows(norvale.Pid()).size(), 1u);
    tray.Click();
    Settle(norvale);
    EXPECT_EQ(desktop.NoteWindows(norvale.Pid()).size(), 1u);

    // The next double-clicks put further notes in front of the first, each a title strip's
    // height lower and further right, so that each shows that it is new.
    tray.DoubleClick();
    const std::vector<WindowInfo> both = desktop.WaitForNotes(norvale.Pid(), 2);
    ASSERT_EQ(both.size(), 2u);
    // The step of 22 is measured from the first note: the second stands at (538, 360) and the
    // third, further down, at (560, 382). The newest note comes last in the list.
    EXPECT_EQ(both[1].x, noteX + 22);
    EXPECT_EQ(both[1].y, noteY + 22);
    const std::vector<WindowId> stack = desktop.StackingOrder();
    // Without this check a first note absent from the stack would stand at -1, and the comparison
    // below would hold for any listed second note.
    EXPECT_GE(StackPosition(stack, both[0].id), 0);
    EXPECT_GT(StackPosition(stack, both[1].id), StackPosition(stack, both[0].id));
    tray.DoubleClick();
    const std::vector<WindowInfo> three = desktop.WaitForNotes(norvale.Pid(), 3);
    ASSERT_EQ(three.size(), 3u);
    EXPECT_EQ(three[2].x, noteX + 44);
    EXPECT_EQ(three[2].y, noteY + 44);
}

TEST_F(AppShellTest, TypingShowsInTheNoteAndIsSavedAtExit)
{
    NorvaleProcess& norvale = StartNorvaleInTray();
    TrayOf(norvale).DoubleClick();
    const std::vector<WindowInfo> notes = desktop.WaitForNotes(norvale.Pid(), 1);
    ASSERT_EQ(notes.size(), 1u);
    // Taken before typing as the picture to compare with; the difference between the two is what
    // the text added.
    const Image empty = desktop.GrabSettled(notes[0]);

    TypeIntoNote(notes[0], "Hello, world");

    const Image typed = desktop.GrabSettled(notes[0]);
    // Far more pixels than a blinking caret covers.
    EXPECT_GT(typed.CountDifferences(empty), 50);
    // Reads the text back out of the note itself, so that the pixels and the content are checked
    // separately.
    EXPECT_EQ(CopyNoteText(notes[0]), "Hello, world");

    // Nothing has deactivated the note by a click elsewhere, so the text must be saved on the way
    // out at the latest. The file is read only after the process has ended, when no save can still
    // be under way.
    norvale.Signal(SIGTERM);
    EXPECT_EQ(norvale.WaitForExit(10s), ExitedWith(0));
    EXPECT_EQ(StoredTexts(dataFile.Parse()), std::vector<std::string>{"Hello, world"});
}

TEST_F(AppShellTest, HideAllHidesEveryNoteAndShowsTheCheckMark)
{
    NorvaleProcess& norvale = StartNorvaleInTray();
    const Tray tray = TrayOf(norvale);
    tray.DoubleClick();
    desktop.WaitForNotes(norvale.Pid(), 1);
    // One note comes from a double-click and the other from the menu, so hiding is checked for
    // both ways of making one.
    tray.Choose(TrayMenuItem::NewSticky);
    const std::vector<WindowInfo> notes = desktop.WaitForNotes(norvale.Pid(), 2);
    ASSERT_EQ(notes.size(), 2u);
    EXPECT_EQ(tray.CheckMarks(), std::vector<bool>(trayMenuItemCount, false));

    // Read before the command, because WaitForChange recognises the new save by its difference
    // from this content. Read afterwards, it might already hold the change and the wait would
    // fail.
    const std::optional<std::string> beforeHiding = dataFile.Read();
    tray.Choose(TrayMenuItem::HideAll);
    EXPECT_TRUE(
        WaitUntil([&] { return desktop.IsGone(notes[0].id) && desktop.IsGone(notes[1].id); }));
    ASSERT_TRUE(dataFile.WaitForChange(beforeHiding)) << "Hide All saves";
    const std::optional<DataFileContent> hidden = dataFile.Parse();
    ASSERT_TRUE(hidden.has_value());
    EXPECT_EQ(hidden->hideAll, "1");
    EXPECT_EQ(hidden->notes.size(), 2u);
    std::vector<bool> checks(trayMenuItemCount, false);
    // The menu items are numbered from 1 and the check marks from 0, hence the - 1. Comparing the
    // whole list also proves that no other item got a mark.
    checks[static_cast<size_t>(TrayMenuItem::HideAll) - 1] = true;
    EXPECT_EQ(tray.CheckMarks(), checks);

    // A press on the icon raises only notes that are shown.
    tray.Click();
    Settle(norvale);
    // Nothing is waited for here, as the right outcome is that nothing happens; Settle gives a
    // wrong one time to show.
    EXPECT_TRUE(desktop.NoteWindows(norvale.Pid()).empty());

    const std::optional<std::string> beforeShowing = dataFile.Read();
    // The same item switches back: both notes return, the stored flag goes from 1 to 0 and the
    // check mark goes.
    tray.Choose(TrayMenuItem::HideAll);
    EXPECT_EQ(desktop.WaitForNotes(norvale.Pid(), 2).size(), 2u);
    ASSERT_TRUE(dataFile.WaitForChange(beforeShowing)) << "Hide All saves";
    const std::optional<DataFileContent> shown = dataFile.Parse();
    ASSERT_TRUE(shown.has_value());
    EXPECT_EQ(shown->hideAll, "0");
    EXPECT_EQ(tray.CheckMarks(), std::vector<bool>(trayMenuItemCount, false));
}

TEST_F(AppShellTest, NewStickyWithHideAllOnShowsEveryNoteAndTheNewOneInFront)
{
    NorvaleProcess& norvale = StartNorvaleInTray();
    const Tray tray = TrayOf(norvale);
    tray.Choose(TrayMenuItem::NewSticky);
    desktop.WaitForNotes(norvale.Pid(), 1);
    tray.Choose(TrayMenuItem::NewSticky);
    const std::vector<WindowInfo> old = desktop.WaitForNotes(norvale.Pid(), 2);
    ASSERT_EQ(old.size(), 2u);
    tray.Choose(TrayMenuItem::HideAll);
    // The hiding has to be complete before the next command. Otherwise the windows found later
    // could be ones that had not gone yet, and the test would not show that they came back.
    ASSERT_TRUE(WaitUntil([&] { return desktop.NoteWindows(norvale.Pid()).empty(); }));

    tray.Choose(TrayMenuItem::NewSticky);

    const std::vector<WindowInfo> notes = desktop.WaitForNotes(norvale.Pid(), 3);
    ASSERT_EQ(notes.size(), 3u);
    // The same window ids in the same places: hidden notes come back in their own windows, and the
    // new one is listed after them.
    EXPECT_EQ(notes[0].id, old[0].id);
    EXPECT_EQ(notes[1].id, old[1].id);
    const std::vector<WindowId> stack = desktop.StackingOrder();
    // Both old notes must be in the stack at all, or their -1 would make the two comparisons below
    // true without meaning.
    EXPECT_GE(StackPosition(stack, old[0].id), 0);
    EXPECT_GE(StackPosition(stack, old[1].id), 0);
    EXPECT_GT(StackPosition(stack, notes[2].id), StackPosition(stack, old[0].id));
    EXPECT_GT(StackPosition(stack, notes[2].id), StackPosition(stack, old[1].id));
    EXPECT_FALSE(tray.IsChecked(TrayMenuItem::HideAll));
}

TEST_F(AppShellTest, DefaultFontGoesToNotesMadeAfterIt)
{
    NorvaleProcess& norvale = StartNorvaleInTray();
    const Tray tray = TrayOf(norvale);
    tray.DoubleClick();
    const std::vector<WindowInfo> before = desktop.WaitForNotes(norvale.Pid(), 1);
    ASSERT_EQ(before.size(), 1u);
    // Narrow letters: a proportional font sets them close, a monospaced one over twice as far
    // apart (the caret may add a column or two to either).
    TypeIntoNote(before[0], "iiiiiiiiii");
    // Measured before the font is changed, with the same ten letters that the second note gets, so
    // the two widths differ only by the font.
    const int proportionalInk = InkWidth(desktop.GrabSettled(before[0]));

    tray.Choose(TrayMenuItem::DefaultFont);
    ChooseFontInDialog(norvale.Pid(), "DejaVu Sans Mono");
    tray.Choose(TrayMenuItem::NewSticky);
    const std::vector<WindowInfo> after = desktop.WaitForNotes(norvale.Pid(), 2);
    ASSERT_EQ(after.size(), 2u);
    TypeIntoNote(after[1], "iiiiiiiiii");
    const int monospacedInk = InkWidth(desktop.GrabSettled(after[1]));

    // With no ink found the width would be 0 and the comparison below would pass for any visible
    // text.
    EXPECT_GT(proportionalInk, 0);
    // Asks for more than one and a half times the width, in whole numbers to avoid rounding. With
    // a proportional width of 30, 45 fails (90 against 90) and 46 passes (92 against 90). The
    // margin below the expected factor of two absorbs the caret's extra columns.
    EXPECT_GT(2 * monospacedInk, 3 * proportionalInk);

    norvale.Signal(SIGTERM);
    ASSERT_EQ(norvale.WaitForExit(10s), ExitedWith(0));
    const std::optional<DataFileContent> data = dataFile.Parse();
    ASSERT_TRUE(data.has_value());
    // Searching backwards from position 0 can match only at the very start, so a result of 0 means
    // that the text begins with this prefix.
    EXPECT_EQ(data->defaultFont.rfind("DejaVu Sans Mono,10,", 0), 0u) << data->defaultFont;
    ASSERT_EQ(data->notes.size(), 2u);
    // The same search from position 0, here expected to fail: the first note's font must not begin
    // with the new name.
    EXPECT_EQ(data->notes[0].font.rfind("DejaVu Sans Mono", 0), std::string::npos)
        << "the note made before keeps its font";
    EXPECT_EQ(data->notes[1].font.rfind("DejaVu Sans Mono,10,", 0), 0u) << data->notes[1].font;
}

TEST_F(AppShellTest, SecondStartIsRefusedWhileTheFirstKeepsRunning)
{
    NorvaleProcess& first = StartNorvaleInTray();
    TrayOf(first).DoubleClick();
    const std::vector<WindowInfo> notes = desktop.WaitForNotes(first.Pid(), 1);
    ASSERT_EQ(notes.size(), 1u);
    // Started without waiting for a tray icon, since a refused start never gets one.
    NorvaleProcess& second = StartNorvale();

    // The message box has the toolkit's default caption, which GTK shows as no title at all.
    std::vector<WindowInfo> boxes;
    // The list is assigned inside the condition, so after the wait it holds the windows of the
    // last look and boxes[0] exists.
    ASSERT_TRUE(WaitUntil([&] { return !(boxes = desktop.DialogWindows(second.Pid())).empty(); }))
        << second.Stderr();
    EXPECT_TRUE(desktop.NoteWindows(second.Pid()).empty());
    EXPECT_FALSE(TrayOf(second).Icon().has_value());
    // Return goes to whichever window is active, so the box has to be activated first; the first
    // process's note could have the keyboard instead.
    ASSERT_TRUE(desktop.Activate(boxes[0].id));
    desktop.PressKeys({"Return"});
    // Only the end itself is checked here; the exit status of a refused start is left open.
    EXPECT_TRUE(second.WaitForExit(10s).has_value());

    EXPECT_TRUE(first.IsRunning());
    EXPECT_TRUE(TrayOf(first).Icon().has_value());
    EXPECT_EQ(desktop.NoteWindows(first.Pid()).size(), 1u);
}

TEST_F(AppShellTest, ExitAndEndOfSessionSignalsEndWithStatusZeroAndSave)
{
    // One way to end the program, with a name that serves as the trace on failure and as part of
    // the text typed in that run. The text is thus different in each run, and finding it proves
    // that this very run saved.
    struct Ending
    {
        const char* name;
        std::function<void(NorvaleProcess&)> end;
    };
    const Ending endings[] = {
        {"Exit", [this](NorvaleProcess& p) { TrayOf(p).Choose(TrayMenuItem::Exit); }},
        {"SIGTERM", [](NorvaleProcess& p) { p.Signal(SIGTERM); }},
        {"SIGHUP", [](NorvaleProcess& p) { p.Signal(SIGHUP); }},
        {"SIGINT", [](NorvaleProcess& p) { p.Signal(SIGINT); }},
    };
    for (size_t run = 0; run < std::size(endings); ++run)
    {
        const Ending& ending = endings[run];
        SCOPED_TRACE(ending.name);
        NorvaleProcess& norvale = StartNorvaleInTray();
        TrayOf(norvale).Choose(TrayMenuItem::NewSticky);
        // Each run shows the notes of the runs before it, then its own in front.
        const std::vector<WindowInfo> notes = desktop.WaitForNotes(norvale.Pid(), run + 1);
        ASSERT_FALSE(notes.empty());
        TypeIntoNote(notes.back(), std::string("ended by ") + ending.name);

        // Nothing is saved by hand before this: the typed text is still in a note with the
        // keyboard when the end comes.
        ending.end(norvale);

        EXPECT_EQ(norvale.WaitForExit(10s), ExitedWith(0)) << norvale.Stderr();
        EXPECT_TRUE(
            Contains(StoredTexts(dataFile.Parse()), std::string("ended by ") + ending.name));
    }
}

TEST_F(AppShellTest, EndOfSessionWithADialogOpenAnswersItSavesAndEnds)
{
    // One way to bring up a dialog, given the process and the note that was made last. The signal
    // then has to get past that dialog.
    struct Opening
    {
        const char* name;
        std::function<void(NorvaleProcess&, const WindowInfo&)> open;
    };
    // The first entry clicks a button near the note's top right corner. In a 200 pixels wide note
    // that is 187 across and 13 down from its corner. Because the offset counts from the right
    // edge, it holds for other widths too.
    const Opening openings[] = {
        {"delete confirmation", [this](NorvaleProcess&, const WindowInfo& note)
         { desktop.Click(note.x + note.width - 21 + 8, note.y + 5 + 8); }},
        {"Default Font", [this](NorvaleProcess& p, const WindowInfo&)
         { TrayOf(p).Choose(TrayMenuItem::DefaultFont); }},
    };
    for (size_t run = 0; run < std::size(openings); ++run)
    {
        const Opening& opening = openings[run];
        SCOPED_TRACE(opening.name);
        NorvaleProcess& norvale = StartNorvaleInTray();
        TrayOf(norvale).Choose(TrayMenuItem::NewSticky);
        const std::vector<WindowInfo> notes = desktop.WaitForNotes(norvale.Pid(), run + 1);
        ASSERT_FALSE(notes.empty());
        TypeIntoNote(notes.back(), std::string("kept with ") + opening.name);

        opening.open(norvale, notes.back());
        // The signal must find the dialog open; sent earlier, it would only repeat the plain
        // ending tested above.
        ASSERT_TRUE(WaitUntil([&] { return !desktop.DialogWindows(norvale.Pid()).empty(); }));
        norvale.Signal(SIGTERM);

        EXPECT_EQ(norvale.WaitForExit(10s), ExitedWith(0)) << norvale.Stderr();
        const auto texts = StoredTexts(dataFile.Parse());
        // Counting matters for the delete confirmation: ending the session must answer it without
        // deleting. Run 0 leaves 1 text, and run 1 leaves 2, the first one among them.
        EXPECT_EQ(run + 1, texts.size());
        EXPECT_TRUE(Contains(texts, std::string("kept with ") + opening.name));
    }
}

TEST_F(AppShellTest, EndOfSessionWithAMessageBoxUpEndsAtTheFirstSignal)
{
    // One way to get a message box: prepare sets up the data file's path before the start, provoke
    // makes the running program fail, and said is a part of the message expected on standard
    // error.
    struct Case
    {
        const char* name;
        std::function<void()> prepare;
        std::function<void(NorvaleProcess&)> provoke;
        std::string said;
    };
    // Clicking the empty corner of the screen takes the keyboard from the changed note, which
    // makes it save, and the save then fails on the prepared path. An ASSERT in here leaves only
    // this lambda; the test goes on and then fails while waiting for the box.
    const auto makeAndLeaveANote = [this](NorvaleProcess& p)
    {
        TrayOf(p).Choose(TrayMenuItem::NewSticky);
        const std::vector<WindowInfo> notes = desktop.WaitForNotes(p.Pid(), 1);
        ASSERT_FALSE(notes.empty());
        TypeIntoNote(notes.back(), "typed");
        desktop.Click(5, 5);
    };
    // The first entry stores a text of 3 << 20, that is 3145728, letters and needs no provoking,
    // since loading it is enough. The other three put something at the path that is not a regular
    // file, and need a note to be saved there.
    const Case cases[] = {
        {"a note too long to show",
         [this] { dataFile.Write(FormatDataFile(OneNote(std::string(3 << 20, 'x')))); },
         [](NorvaleProcess&) {}, "more than a note can show"},
        {"a save into a folder", [this] { std::filesystem::create_directories(dataFile.Path()); },
         makeAndLeaveANote, "could not save"},
        {"a save into a FIFO",
         [this]
         {
             // mkfifo creates no folders, so the parent must exist first.
             std::filesystem::create_directories(
                 std::filesystem::path(dataFile.Path()).parent_path());
             // Opening a FIFO blocks while nobody has the other end open, so a program that simply
             // opened it to read or write would hang here instead of showing a box.
             ASSERT_EQ(mkfifo(dataFile.Path().c_str(), 0600), 0);
         },
         makeAndLeaveANote, "could not save"},
        {"a save through a link to a device",
         [this]
         {
             std::filesystem::create_directories(
                 std::filesystem::path(dataFile.Path()).parent_path());
             // Reading this device never comes to an end, and writing to it succeeds while the
             // data is thrown away. A save that trusted the write alone would lose the notes
             // without a word.
             std::filesystem::create_symlink("/dev/zero", dataFile.Path());
         },
         makeAndLeaveANote, "could not save"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Clears whatever the case before left there, be it file, folder, FIFO or link; of a link
        // only the link itself is removed, not the device. Each case so begins without stored
        // notes.
        std::filesystem::remove_all(dataFile.Path());
        c.prepare();
        NorvaleProcess& norvale = StartNorvaleInTray();
        c.provoke(norvale);
        std::vector<WindowInfo> boxes;
        ASSERT_TRUE(
            WaitUntil([&] { return !(boxes = desktop.DialogWindows(norvale.Pid())).empty(); }, 60s))
            << norvale.Stderr();
        // The words are looked for on standard error, as the box's window gives no text to read;
        // that a box is up is checked separately above.
        EXPECT_NE(norvale.Stderr().find(c.said), std::string::npos) << norvale.Stderr();
        // The box is still unanswered at this point, and one signal has to be enough.
        norvale.Signal(SIGTERM);
        EXPECT_EQ(norvale.WaitForExit(10s), ExitedWith(0)) << norvale.Stderr();
    }
}

TEST_F(AppShellTest, LockOfAKilledRunDoesNotBlockTheNextStart)
{
    NorvaleProcess& killed = StartNorvaleInTray();
    // This signal cannot be caught, so the program gets no chance to save or to clean up after
    // itself.
    killed.Signal(SIGKILL);
    ASSERT_TRUE(killed.WaitForExit(10s).has_value());
    // Makes sure there is something left over to stumble on. With an empty folder the start below
    // would prove nothing about stale locks.
    EXPECT_FALSE(std::filesystem::is_empty(session.RuntimeDir()))
        << "the killed run left its lock behind";

    // Its icon shows, so the start went through without a question; and it takes input.
    NorvaleProcess& next = StartNorvaleInTray();
    TrayOf(next).DoubleClick();
    EXPECT_EQ(desktop.WaitForNotes(next.Pid(), 1).size(), 1u);
    EXPECT_TRUE(next.IsRunning());
    EXPECT_TRUE(desktop.DialogWindows(next.Pid()).empty());
}

TEST_F(AppShellWithoutTrayTest, WarnsWithoutATrayHostAndShowsTheIconOnceOneStarts)
{
    // Started without waiting for an icon, as there is no tray host yet that could show one.
    NorvaleProcess& norvale = StartNorvale();
    const auto warned = [&]
    {
        // Works on a lowercase copy, so that the wording's capitals do not matter; either name for
        // the tray will do.
        std::string errors = norvale.Stderr();
        std::transform(errors.begin(), errors.end(), errors.begin(), ::tolower);
        return errors.find("tray") != std::string::npos ||
               errors.find("notification area") != std::string::npos;
    };
    EXPECT_TRUE(WaitUntil(warned)) << norvale.Stderr();
    EXPECT_TRUE(norvale.IsRunning());

    // Started while the program is already running, which has to notice the newcomer by itself.
    session.StartTrayHost();

    const Tray tray = TrayOf(norvale);
    ASSERT_TRUE(tray.WaitForIcon());
    tray.DoubleClick();
    EXPECT_EQ(desktop.WaitForNotes(norvale.Pid(), 1).size(), 1u);
}

// Without a tray, notes hidden by themselves come back only through the list, which a note's
// Ctrl+F opens: with every note hidden so, the list opens by itself.
TEST_F(AppShellWithoutTrayTest, WithEveryNoteHiddenAloneTheListOfNotesOpensItself)
{
    // The last part of each geometry marks the note as hidden. The left edges, 40 and 300, also
    // serve below to recognise a note that shows although it should not.
    DataFileContent data = PlainData({PlainNote("40,40,200,100,hidden", "first"),
                                      PlainNote("300,40,200,100,hidden", "second")});
    dataFile.Write(FormatDataFile(data));
    NorvaleProcess& norvale = StartNorvale();
    std::optional<WindowInfo> list;
    EXPECT_TRUE(
        WaitUntil([&] { return (list = desktop.FindWindowByTitle("All Notes")).has_value(); }, 20s))
        << norvale.Stderr();
    // The notes stay hidden; the no-tray message is the one other window.
    for (const WindowInfo& window : desktop.NoteWindows(norvale.Pid()))
        EXPECT_FALSE(window.x == 40 || window.x == 300) << window;
}

TEST_F(AppShellWithoutDesktopTest, WithoutAWindowManagerTheNoTrayMessageStandsCentred)
{
    NorvaleProcess& norvale = StartNorvale();
    std::vector<WindowInfo> dialogs;
    ASSERT_TRUE(
        WaitUntil([&] { return !(dialogs = desktop.DialogWindows(norvale.Pid())).empty(); }, 20s));
    // The wait above ends well only with at least one dialog, so the first entry exists.
    const WindowInfo box = dialogs[0];
    // The middle of the 1280 x 800 screen is (640, 400); one pixel either way allows for an odd
    // width or height. With no window manager to place it, the box has to find the middle itself.
    EXPECT_NEAR(box.CentreX(), 640, 1) << box;
    EXPECT_NEAR(box.CentreY(), 400, 1) << box;
    Screenshot("no-tray-message");
}

TEST_F(AppShellTest, ASlowAnswerFromTheSessionBusIsNoMissingTray)
{
    // A bus that takes the connection and never answers: until it gives up, Norvale cannot know
    // whether a StatusNotifierItem host runs, though trayer does.
    const std::string socketPath = session.Root() + "/silent-bus";
    const int silentBus = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ASSERT_GE(silentBus, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // Copying writes no terminating zero. The structure was cleared above and the last byte is
    // left alone, so the path stays terminated even if it were cut short.
    socketPath.copy(address.sun_path, sizeof address.sun_path - 1);
    ASSERT_EQ(bind(silentBus, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    // Once the socket listens, the kernel completes connections by itself up to the backlog. No
    // accept is ever called, so a client connects and then waits without an answer.
    ASSERT_EQ(listen(silentBus, 4), 0);
    NorvaleOptions options;
    options.extraEnv["DBUS_SESSION_BUS_ADDRESS"] = "unix:path=" + socketPath;
    // A missing tray is waited for 2 s instead of 10.
    options.extraEnv["NORVALE_DELAY_SCALE"] = "0.2";
    // Taken before the launch, so the 3 s include the start-up time and still pass the scaled wait
    // of 10 x 0.2 = 2 s.
    const auto start = std::chrono::steady_clock::now();
    // Waiting for the icon at this point would stall, since it comes only once the bus has given
    // up.
    NorvaleProcess& norvale = StartNorvale(options);

    // The bus stays silent past the time a missing tray is waited for, then gives up: the icon
    // goes to trayer, and no message of a missing tray has come meanwhile.
    std::this_thread::sleep_until(start + 3s);
    // Closing the listening socket drops the connection still queued on it, which the program sees
    // as the end of the bus.
    close(silentBus);
    EXPECT_TRUE(TrayOf(norvale).WaitForIcon()) << norvale.Stderr();
    EXPECT_TRUE(desktop.DialogWindows(norvale.Pid()).empty()) << "a message of no tray";
}

TEST_F(AppShellTest, WithoutAnySessionBusTheNotesAndTheIconShow)
{
    // Neither an address nor a socket in the runtime folder: GLib has to find a bus the slow
    // way, by starting one through dbus-launch where that is installed. The stored note shows,
    // and the icon comes into the XEmbed tray all the same.
    dataFile.Write(FormatDataFile(PlainData({PlainNote("100,100,200,100", "stored")})));
    NorvaleOptions options;
    options.unsetEnv = {"DBUS_SESSION_BUS_ADDRESS"};
    NorvaleProcess& norvale = StartNorvaleInTray(options);

    const std::vector<WindowInfo> notes = desktop.WaitForNotes(norvale.Pid(), 1);
    ASSERT_EQ(notes.size(), 1u);
    // The stored note has to stand where its geometry says, which shows that it was loaded and not
    // made anew.
    EXPECT_EQ(notes[0].x, 100);
    EXPECT_EQ(notes[0].y, 100);
    TrayOf(norvale).DoubleClick();
    EXPECT_EQ(desktop.WaitForNotes(norvale.Pid(), 2).size(), 2u);
    // Strictly empty: running without a session bus is no error and must not produce even a
    // warning.
    EXPECT_EQ(norvale.Stderr(), "");
}

TEST_F(AppShellTest, PasteOfFormattedTextInsertsItsPlainTextOnceInPlaceOfTheSelection)
{
    NorvaleProcess& norvale = StartNorvaleInTray();
    TrayOf(norvale).DoubleClick();
    const std::vector<WindowInfo> notes = desktop.WaitForNotes(norvale.Pid(), 1);
    ASSERT_EQ(notes.size(), 1u);
    const WindowInfo& note = notes[0];

    // One way to paste into the note. All of them must give the same result, so the loop below
    // prepares the same text and selection for each.
    struct PastePath
    {
        const char* name;
        std::function<void()> paste;
    };
    const PastePath paths[] = {
        {"Ctrl+V", [&] { desktop.PressKeys({"ctrl+v"}); }},
        {"Ctrl+Shift+V", [&] { desktop.PressKeys({"ctrl+shift+v"}); }},
        {"the text's own menu",
         [&]
         {
             // The third argument asks for the right mouse button, which opens the text's menu.
             desktop.Click(note.CentreX(), note.CentreY() + 10, 3);
             std::optional<WindowInfo> menu;
             ASSERT_TRUE(
                 WaitUntil([&] { return (menu = desktop.PopupMenu(norvale.Pid())).has_value(); }));
             desktop.PressKeys({"p"}); // the access letter of Paste
             // The menu has to be gone before the text is read back, or the next keys would still
             // go to the menu.
             EXPECT_TRUE(WaitUntil([&] { return desktop.IsGone(menu->id); }));
         }},
    };
    for (const PastePath& path : paths)
    {
        SCOPED_TRACE(path.name);
        FocusNoteText(note);
        // Removes what the previous way of pasting left in the note.
        desktop.PressKeys({"ctrl+a", "Delete"});
        desktop.TypeText("[xyz]");
        // Left puts the caret before the closing bracket, and three steps with Shift select xyz.
        // The brackets stay outside the selection and show afterwards that nothing but it was
        // replaced.
        desktop.PressKeys({"Left", "shift+Left", "shift+Left", "shift+Left"});
        const ClipboardOwner clipboard(session, "Bold and plain", "<b>Bold</b> and <i>plain</i>");
        // Both forms must be on offer. If only plain text were there, the paste could not go wrong
        // by taking the formatted one.
        ASSERT_TRUE(Contains(desktop.ClipboardTargets(), "text/html"));
        ASSERT_TRUE(Contains(desktop.ClipboardTargets(), "UTF8_STRING"));

        path.paste();

        // A paste done twice would show the words twice between the brackets, and one beside the
        // selection would leave xyz behind.
        EXPECT_EQ(CopyNoteText(note), "[Bold and plain]");
    }
}

TEST_F(AppShellTest, FatalSignalIsReportedOnStandardError)
{
    NorvaleProcess& norvale = StartNorvaleInTray();

    norvale.Signal(SIGSEGV);

    // Empty when the process has not ended in time, so a hang is told apart from an end with the
    // wrong status.
    const std::optional<ProcessExit> exit = norvale.WaitForExit(10s);
    ASSERT_TRUE(exit.has_value()) << "Norvale hangs after a fatal signal";
    EXPECT_NE(*exit, ExitedWith(0));
    EXPECT_NE(norvale.Stderr().find("The program encountered a fatal error"), std::string::npos)
        << norvale.Stderr();
}
} // namespace

TEST_F(AppShellWithoutDesktopTest, HelpAndVersionAnswerWithoutADisplay)
{
    // A copy, so that taking out DISPLAY leaves the session's own environment as it was.
    Environment environment = session.Env();
    environment.erase("DISPLAY");
    for (const auto& [option, answer] :
         {std::pair{"--help", "Usage: norvale"}, {"--version", "Norvale 1."}})
    {
        const CommandResult result = RunCommand({NORVALE_BINARY, option}, environment);
        EXPECT_TRUE(result.Succeeded()) << option << ": " << result.err;
        // The answer has to begin with the given words on standard output, while standard error
        // stays empty, so a script can read it.
        EXPECT_EQ(result.out.rfind(answer, 0), 0u) << result.out;
        EXPECT_EQ(result.err, "") << option;
    }
}

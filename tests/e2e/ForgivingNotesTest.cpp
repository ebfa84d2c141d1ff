/*
 * Each test writes a data file first and then starts Norvale on it, so the notes' places and texts
 * are known before the process reads them. From there the tests act from outside, through keys,
 * clicks, signals or a changed monitor, and poll for the result. Window places are compared with
 * stored ones as plain strings, which the small helpers at the top produce. Where the saved state
 * matters at shutdown, the file is parsed after the process has exited, since the save on SIGTERM
 * may still be under way before that.
 */
#include "E2eTest.h"

#include <signal.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace
{
using namespace std::chrono_literals;

DataFileContent OneNote(const std::string& geometry, const std::string& text)
{
    return PlainData({PlainNote(geometry, text)});
}

// Uses the "x,y,width,height" form of the data file, such as "300,200,240,140", so a window on the
// screen and a stored note can be checked against the same expected string.
std::string Geometry(const WindowInfo& window)
{
    std::ostringstream text;
    text << window.x << "," << window.y << "," << window.width << "," << window.height;
    return text.str();
}

std::vector<std::string> Geometries(const std::vector<WindowInfo>& windows)
{
    std::vector<std::string> geometries;
    for (const WindowInfo& window : windows)
        geometries.push_back(Geometry(window));
    return geometries;
}

// A file that can't be parsed gives an empty list, which fails a comparison with expected places
// instead of throwing.
std::vector<std::string> Geometries(const std::optional<DataFileContent>& data)
{
    std::vector<std::string> geometries;
    if (data)
        for (const NoteRecord& note : data->notes)
            geometries.push_back(note.geometry);
    return geometries;
}

// The placeholder matches no text the tests expect, so an unreadable file, no note or a second
// note fails the comparison with a readable message.
std::string TextOf(const std::optional<DataFileContent>& data)
{
    return data && data->notes.size() == 1 ? data->notes[0].text : "<no single note>";
}
} // namespace

class ForgivingNotesTest : public E2eTest
{
};

/// Without a window manager nothing but Norvale itself moves a note.
class ForgivingNotesWithoutWindowManagerTest : public E2eTest
{
protected:
    ForgivingNotesWithoutWindowManagerTest()
    {
        // GoogleTest constructs the fixture before it calls SetUp, so both flags are in place by
        // then. With no tray host, the tests of this fixture use StartNorvale and not
        // StartNorvaleInTray.
        windowManagerAtStart = false;
        trayHostAtStart = false;
    }
};

TEST_F(ForgivingNotesTest, TypingReachesTheFileWhileTheNoteStaysActiveAndSurvivesAKill)
{
    dataFile.Write(FormatDataFile(OneNote("300,200,240,140", "")));
    // Read before the process starts, so that the wait below measures a change against the seeded
    // bytes.
    const std::optional<std::string> before = dataFile.Read();
    // A pause of half a second saves: longer than between two typed keys.
    NorvaleOptions options;
    options.extraEnv["NORVALE_DELAY_SCALE"] = "0.25";
    NorvaleProcess& norvale = StartNorvaleInTray(options);
    std::vector<WindowInfo> notes = desktop.WaitForNotes(norvale.Pid(), 1);
    ASSERT_EQ(1u, notes.size());

    TypeIntoNote(notes[0], "never lost");
    ASSERT_TRUE(dataFile.WaitForChange(before, 15s)) << "a pause in typing saves";
    // Leaving a note can cause a save as well; the note must still be active for the save to count
    // as the work of the pause.
    EXPECT_EQ(desktop.ActiveWindow(), notes[0].id) << "the note was never left";
    EXPECT_EQ("never lost", TextOf(dataFile.Parse()));

    // SIGKILL can't be caught, so no save happens on the way out and the text the second start
    // shows must come from the earlier one.
    norvale.Signal(SIGKILL);
    ASSERT_TRUE(norvale.WaitForExit(10s).has_value());
    NorvaleProcess& again = StartNorvaleInTray();
    notes = desktop.WaitForNotes(again.Pid(), 1);
    ASSERT_EQ(1u, notes.size());
    EXPECT_EQ("never lost", CopyNoteText(notes[0]));
}

TEST_F(ForgivingNotesTest, UndoAndRedoWorkByKeysAndByTheTextsMenu)
{
    dataFile.Write(FormatDataFile(OneNote("300,200,260,160", "")));
    NorvaleProcess& norvale = StartNorvaleInTray();
    const std::vector<WindowInfo> notes = desktop.WaitForNotes(norvale.Pid(), 1);
    ASSERT_EQ(1u, notes.size());
    const WindowInfo& note = notes[0];

    TypeIntoNote(note, "one two three");
    // Each step undone or redone by a key, and the text it leaves.
    const struct
    {
        const char* key;
        const char* text;
    } steps[] = {
        {"ctrl+z", "one two "},      {"ctrl+z", "one "},          {"ctrl+shift+z", "one two "},
        {"ctrl+y", "one two three"}, {"ctrl+y", "one two three"},
    };
    // The steps build on each other: two undos take a word each, two redos by different keys bring
    // them back, and the last ctrl+y finds nothing to redo and must leave the text alone.
    for (const auto& step : steps)
    {
        desktop.PressKeys({step.key});
        EXPECT_EQ(step.text, CopyNoteText(note)) << step.key;
    }

    // Everything selected and replaced by one key is one step; so is a paste over it.
    desktop.PressKeys({"ctrl+a", "x"});
    EXPECT_EQ("x", CopyNoteText(note));
    // Were the replacement recorded as a deletion and an insertion, one undo would leave an empty
    // note here.
    desktop.PressKeys({"ctrl+z"});
    EXPECT_EQ("one two three", CopyNoteText(note));

    // The right-click menu of the text offers Undo first, then Redo.
    const struct
    {
        std::vector<std::string> keys;
        const char* text;
    } picks[] = {{{"Down", "Return"}, "one two "}, {{"Down", "Down", "Return"}, "one two three"}};
    // The order matters: one Down reaches Undo, which drops "three", and in the next menu two
    // Downs reach Redo, which restores it.
    for (const auto& pick : picks)
    {
        desktop.Click(note.x + note.width / 2, note.y + 60, 3);
        std::optional<WindowInfo> menu;
        ASSERT_TRUE(
            WaitUntil([&] { return (menu = desktop.PopupMenu(norvale.Pid())).has_value(); }));
        Screenshot("text-menu");
        desktop.PressKeys(pick.keys);
        ASSERT_TRUE(WaitUntil([&] { return desktop.IsGone(menu->id); }));
        EXPECT_EQ(pick.text, CopyNoteText(note)) << pick.keys.size();
    }
}

TEST_F(ForgivingNotesWithoutWindowManagerTest, NotesSavedOnABiggerScreenComeBackWithinReach)
{
    // The session's screen is 1280 x 800.
    DataFileContent stored = OneNote("2500,1400,200,100", "off the screen");
    stored.notes.push_back(OneNote("100,-30,240,120", "title strip above the top").notes[0]);
    stored.notes.push_back(OneNote("1200,300,240,140", "half shown, still held").notes[0]);
    stored.notes.push_back(OneNote("3000,100,1500,900", "bigger than the screen").notes[0]);
    const std::string bytes = FormatDataFile(stored);
    dataFile.Write(bytes);

    NorvaleProcess& norvale = StartNorvale();
    // The first note is pushed back to 1280 - 200 = 1080 and 800 - 100 = 700. The second moves
    // down from -30 to 0. The third still shows 80 pixels and stays, and the fourth shrinks to the
    // screen's size at its origin.
    const std::vector<std::string> placed = {"1080,700,200,100", "100,0,240,120",
                                             "1200,300,240,140", "0,0,1280,800"};
    std::vector<WindowInfo> notes;
    EXPECT_TRUE(WaitUntil(
        [&]
        {
            notes = desktop.NoteWindows(norvale.Pid());
            return Geometries(notes) == placed;
        }))
        << ::testing::PrintToString(Geometries(notes));
    Screenshot("within-reach");
    EXPECT_EQ(bytes, dataFile.Read()) << "moving a note is no occasion to save";

    norvale.Signal(SIGTERM);
    ASSERT_EQ(ExitedWith(0), norvale.WaitForExit(10s)) << norvale.Stderr();
    EXPECT_EQ(placed, Geometries(dataFile.Parse())) << "the next save writes the new places";
}

TEST_F(ForgivingNotesWithoutWindowManagerTest, NotesOnAScreenThatShrinksAreBroughtBack)
{
    DataFileContent stored = OneNote("1000,600,200,100", "near the corner");
    stored.notes.push_back(OneNote("100,100,200,100", "in the middle").notes[0]);
    dataFile.Write(FormatDataFile(stored));
    NorvaleProcess& norvale = StartNorvale();
    std::vector<WindowInfo> notes;
    // Both notes must stand at their stored places first; otherwise the later check could pass on
    // a placement made at startup, not on a reaction to the shrinking monitor.
    ASSERT_TRUE(WaitUntil(
        [&]
        {
            notes = desktop.NoteWindows(norvale.Pid());
            return Geometries(notes) ==
                   std::vector<std::string>{"1000,600,200,100", "100,100,200,100"};
        }))
        << ::testing::PrintToString(Geometries(notes));

    // The screen's monitor becomes 800 x 600 while this runs; the note in reach stays put.
    ChildProcess smaller({NORVALE_E2E_SMALLER_MONITOR, "800", "600"}, session.Env(),
                         session.LogFiles("smaller-monitor"));
    ASSERT_TRUE(WaitUntil([&] { return smaller.Stdout() == "ready\n"; })) << smaller.Stderr();
    // The corner note moves to 800 - 200 = 600 and 600 - 100 = 500, keeping its size.
    const std::vector<std::string> placed = {"600,500,200,100", "100,100,200,100"};
    EXPECT_TRUE(WaitUntil(
        [&]
        {
            notes = desktop.NoteWindows(norvale.Pid());
            return Geometries(notes) == placed;
        }))
        << ::testing::PrintToString(Geometries(notes));
    Screenshot("smaller-monitor");
    norvale.Signal(SIGTERM);
    ASSERT_EQ(ExitedWith(0), norvale.WaitForExit(10s)) << norvale.Stderr();
    EXPECT_EQ(placed, Geometries(dataFile.Parse()));
}

TEST_F(ForgivingNotesTest, APastePastTheSizeOfANoteIsCutToFitAtOnceAndTheNextStartKeepsItWhole)
{
    constexpr size_t noteSize = 1 << 20;
    // Near the end of a full note, "é" (two bytes) would straddle the limit.
    const std::string typed = "start ";
    // With 6 bytes typed and a limit of 1048576, this makes 1048569 letters. Together they fill
    // 1048575 bytes and leave one free, too few for the two-byte character that follows.
    std::string pasted(noteSize - typed.size() - 1, 'x');
    pasted += "é and more beyond the limit";
    dataFile.Write(FormatDataFile(OneNote("100,100,300,200", "")));
    NorvaleProcess& norvale = StartNorvaleInTray();
    const std::vector<WindowInfo> notes = desktop.WaitForNotes(norvale.Pid(), 1);
    ASSERT_EQ(notes.size(), 1u);
    TypeIntoNote(notes[0], typed);

    const std::string path = session.LogPath("clipboard-text", "txt");
    // The temporary stream is closed at the end of this statement, so the whole text is on disk
    // before xclip opens the file.
    std::ofstream(path, std::ios::binary) << pasted;
    // An X selection is served by the program that owns it. With -quiet xclip stays in the
    // foreground, and it has to be running when the note asks for the text.
    auto owner = session.Launch({"xclip", "-quiet", "-selection", "clipboard", path}, "xclip");
    // Pasting before xclip owns the clipboard would insert nothing or an older text; the matching
    // size shows that the new one is there.
    ASSERT_TRUE(WaitUntil(
        [&] { return desktop.ClipboardText().value_or("").size() == pasted.size(); }, 10s));
    desktop.PressKeys({"ctrl+v"});

    // Told at once; the text holds what fits, cut before the character that did not.
    std::vector<WindowInfo> told;
    ASSERT_TRUE(
        WaitUntil([&] { return !(told = desktop.DialogWindows(norvale.Pid())).empty(); }, 20s));
    Screenshot("paste-cut");
    ASSERT_TRUE(desktop.Activate(told[0].id));
    desktop.PressKeys({"Return"});
    // The first message must be gone before the next wait for a dialog, which would otherwise find
    // this one again.
    ASSERT_TRUE(WaitUntil([&] { return desktop.IsGone(told[0].id); }));
    // The byte left takes one more letter; the keys after it are refused, and the user is told.
    FocusNoteText(notes[0]);
    // The caret goes to the very end, so the one letter that fits follows the pasted text, as the
    // expected string below has it. The first z brings the note to exactly 1048576 bytes and the
    // other two are refused.
    desktop.PressKeys({"ctrl+End"});
    desktop.TypeText("zzz");
    ASSERT_TRUE(
        WaitUntil([&] { return !(told = desktop.DialogWindows(norvale.Pid())).empty(); }, 20s));
    ASSERT_TRUE(desktop.Activate(told[0].id));
    desktop.PressKeys({"Return"});
    ASSERT_TRUE(WaitUntil([&] { return desktop.IsGone(told[0].id); }));

    norvale.Signal(SIGTERM);
    ASSERT_EQ(norvale.WaitForExit(20s), ExitedWith(0)) << norvale.Stderr();
    const std::string kept = TextOf(dataFile.Parse());
    EXPECT_EQ(kept.size(), noteSize);
    // A plain truth check keeps a megabyte of text out of a failure message, which shows the last
    // 20 bytes at most. The min keeps the start position from wrapping below zero when the text is
    // shorter than that.
    EXPECT_TRUE(kept == typed + pasted.substr(0, noteSize - typed.size() - 1) + "z")
        << "the note ends with " << kept.substr(kept.size() - std::min<size_t>(kept.size(), 20));

    // The next start shows the note whole: no warning of a cut, no copy of a longer file.
    NorvaleProcess& again = StartNorvaleInTray();
    ASSERT_EQ(desktop.WaitForNotes(again.Pid(), 1).size(), 1u);
    again.Signal(SIGTERM);
    ASSERT_EQ(again.WaitForExit(20s), ExitedWith(0));
    EXPECT_EQ(again.Stderr(), "");
    // This start saved again on SIGTERM, so the comparison covers both loading a note of exactly
    // the full size and writing it back.
    EXPECT_TRUE(TextOf(dataFile.Parse()) == kept) << "the text changed";
    for (const auto& entry :
         std::filesystem::directory_iterator(std::filesystem::path(dataFile.Path()).parent_path()))
        EXPECT_EQ(entry.path().filename().string().find(".whole-"), std::string::npos)
            << entry.path();
}

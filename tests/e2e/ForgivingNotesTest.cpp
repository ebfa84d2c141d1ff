#include "E2eTest.h"

#include <signal.h>

#include <sstream>

namespace
{
using namespace std::chrono_literals;

StoredData OneNote(const std::string& geometry, const std::string& text)
{
    StoredData data;
    data.version = "1";
    data.hideAll = "0";
    data.defaultFont = "DejaVu Sans,10,0,0,0,0";
    data.defaultTextColour = "0,0,0";
    data.notes = {{geometry, "255,255,192", "230,230,167", "0", "1", "DejaVu Sans,10,0,0,0,0",
                   "0,0,0", text}};
    return data;
}

std::string TextOf(const std::optional<StoredData>& data)
{
    return data && data->notes.size() == 1 ? data->notes[0].text : "<no single note>";
}
} // namespace

class ForgivingNotesTest : public E2eTest
{
};

TEST_F(ForgivingNotesTest, TypingReachesTheFileWhileTheNoteStaysActiveAndSurvivesAKill)
{
    dataFile.Write(FormatDataFile(OneNote("300,200,240,140", "")));
    const std::optional<std::string> before = dataFile.Read();
    NorvaleProcess& norvale = StartNorvaleInTray();
    std::vector<WindowInfo> notes = desktop.WaitForNotes(norvale.Pid(), 1);
    ASSERT_EQ(1u, notes.size());

    TypeIntoNote(notes[0], "never lost");
    ASSERT_TRUE(dataFile.WaitForChange(before, 15s)) << "a pause in typing saves";
    EXPECT_EQ(desktop.ActiveWindow(), notes[0].id) << "the note was never left";
    EXPECT_EQ("never lost", TextOf(dataFile.Parse()));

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
    for (const auto& step : steps)
    {
        desktop.PressKeys({step.key});
        EXPECT_EQ(step.text, CopyNoteText(note)) << step.key;
    }

    // Everything selected and replaced by one key is one step; so is a paste over it.
    desktop.PressKeys({"ctrl+a", "x"});
    EXPECT_EQ("x", CopyNoteText(note));
    desktop.PressKeys({"ctrl+z"});
    EXPECT_EQ("one two three", CopyNoteText(note));

    // The right-click menu of the text offers Undo first, then Redo.
    const struct
    {
        std::vector<std::string> keys;
        const char* text;
    } picks[] = {{{"Down", "Return"}, "one two "}, {{"Down", "Down", "Return"}, "one two three"}};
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

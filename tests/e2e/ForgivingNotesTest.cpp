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

#include "E2eTest.h"

#include <sys/stat.h>

namespace
{
/// Notes deleted by the user, or by a deletion that came from another machine.
class DeletedNotesTest : public E2eTest
{
protected:
    /// The store of deleted notes, in the session's state folder.
    DataFile Store() const { return DataFile(session.Root() + "/state/norvale/deleted-notes"); }

    /// Deletes `note` as the window manager's Close does, answering the question with OK.
    void DeleteWithAltF4(pid_t pid, const WindowInfo& note)
    {
        FocusNoteText(note);
        desktop.PressKeys({"alt+F4"});
        std::vector<WindowInfo> dialogs;
        ASSERT_TRUE(WaitUntil([&] { return !(dialogs = desktop.DialogWindows(pid)).empty(); }));
        ASSERT_EQ(dialogs[0].name, "Delete?");
        ASSERT_TRUE(desktop.Activate(dialogs[0].id));
        desktop.PressKeys({"Return"});
        ASSERT_TRUE(WaitUntil([&] { return desktop.IsGone(dialogs[0].id); }));
    }
};

int Mode(const std::string& path)
{
    struct stat info;
    return stat(path.c_str(), &info) == 0 ? static_cast<int>(info.st_mode & 07777) : -1;
}

TEST_F(DeletedNotesTest, NotesDeletedHereOrOnAnotherMachineAreKeptWithEverythingTheyHad)
{
    NoteRecord coloured = PlainNote("300,200,260,140", "deleted here\nwith a second line");
    coloured.noteColour = "255,192,203";
    coloured.onTop = "1";
    dataFile.Write(
        FormatDataFile(PlainData({coloured, PlainNote("700,200,200,100", "deleted elsewhere"),
                                  PlainNote("100,500,200,100", "stays")})));
    NorvaleProcess& norvale = StartNorvaleInTray();
    const std::vector<WindowInfo> notes = desktop.WaitForNotes(norvale.Pid(), 3);
    ASSERT_EQ(notes.size(), 3u);

    DeleteWithAltF4(norvale.Pid(), notes[0]);
    EXPECT_TRUE(WaitUntil([&] { return desktop.IsGone(notes[0].id); }));
    ASSERT_TRUE(WaitUntil([&] { return SortedTexts(dataFile.Parse()).size() == 2; }));
    std::optional<DataFileContent> kept = Store().Parse();
    ASSERT_TRUE(kept.has_value());
    ASSERT_EQ(kept->notes.size(), 1u);
    const NoteRecord& here = kept->notes[0];
    EXPECT_EQ(here.text, coloured.text);
    EXPECT_EQ(here.noteColour, coloured.noteColour);
    EXPECT_EQ(here.onTop, "1");
    EXPECT_EQ(here.geometry.rfind("300,200,260,140,deleted=", 0), 0u) << here.geometry;
    EXPECT_EQ(Mode(Store().Path()), 0600);
    EXPECT_EQ(Mode(session.Root() + "/state/norvale"), 0700);

    // Another machine's version, without the second note, arrives.
    dataFile.Write(FormatDataFile(PlainData({PlainNote("100,500,200,100", "stays")})));
    EXPECT_TRUE(WaitUntil([&] { return desktop.IsGone(notes[1].id); }));
    EXPECT_TRUE(WaitUntil(
        [&]
        {
            kept = Store().Parse();
            return kept && kept->notes.size() == 2;
        }));
    ASSERT_TRUE(kept.has_value());
    ASSERT_EQ(kept->notes.size(), 2u);
    EXPECT_EQ(kept->notes[1].text, "deleted elsewhere");
    EXPECT_EQ(dataFile.Read()->find("deleted="), std::string::npos)
        << "the data file holds no word of it";
}

TEST_F(DeletedNotesTest, ANoteThatCannotBeKeptIsNotDeletedAndTheUserIsTold)
{
    dataFile.Write(FormatDataFile(PlainData({PlainNote("300,200,260,140", "precious")})));
    const std::optional<std::string> before = dataFile.Read();
    NorvaleProcess& norvale = StartNorvaleInTray();
    const std::vector<WindowInfo> notes = desktop.WaitForNotes(norvale.Pid(), 1);
    ASSERT_EQ(notes.size(), 1u);
    // Root ignores file modes, but not a limit on the size of the files it writes: the store
    // (its header alone is 36 bytes) cannot be written, while the first words of the message
    // still reach the log.
    const CommandResult limit =
        session.Run({"prlimit", "--pid", std::to_string(norvale.Pid()), "--fsize=60:"});
    ASSERT_TRUE(limit.Succeeded()) << limit.err;

    DeleteWithAltF4(norvale.Pid(), notes[0]);
    std::vector<WindowInfo> warnings;
    ASSERT_TRUE(
        WaitUntil([&] { return !(warnings = desktop.DialogWindows(norvale.Pid())).empty(); }))
        << norvale.Stderr();
    EXPECT_NE(norvale.Stderr().find("The note was not deleted"), std::string::npos)
        << norvale.Stderr();
    Settle(norvale);
    const std::optional<WindowInfo> still = desktop.Info(notes[0].id);
    EXPECT_TRUE(still && still->viewable) << "the note stays";
    EXPECT_EQ(dataFile.Read(), before);
    EXPECT_FALSE(Store().Read().has_value());
}
} // namespace

#include "E2eTest.h"
#include "NotePopup.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <thread>

namespace
{
using namespace std::chrono_literals;
namespace fs = std::filesystem;

/// The names in `dir`, sorted.
std::vector<std::string> Listing(const std::string& dir)
{
    return FilesNamed(dir, "");
}

/// A data folder that a sync engine shares with other machines, linked in place of the per-user
/// data folder as the README has users set it up.
class SharedFolderTest : public E2eTest
{
protected:
    void SetUp() override
    {
        E2eTest::SetUp();
        fs::create_directories(folder);
        fs::create_directories(session.DataHome() + "/BrightfoldNorvale");
        fs::create_directory_symlink(folder, session.DataHome() + "/BrightfoldNorvale/15");
    }

    /// Puts `bytes` in place of `file` in the folder as a sync engine does: written beside it
    /// under a name of its own, with the time of a version made `age` ago, then renamed over
    /// it.
    void RenameIn(const std::string& bytes, const std::string& file = "norvale.bin",
                  std::chrono::minutes age = std::chrono::minutes(0)) const
    {
        const std::string temp = folder + "/.syncthing." + file + ".tmp";
        std::ofstream(temp, std::ios::binary) << bytes;
        fs::last_write_time(temp, fs::file_time_type::clock::now() - age);
        ASSERT_EQ(std::rename(temp.c_str(), (folder + "/" + file).c_str()), 0);
    }

    std::string folder = session.Root() + "/Sync/Norvale";
    DataFile shared{folder + "/norvale.bin"};
};
} // namespace

// A link that a sync engine brings in place of the data file would have every save write
// through it into whatever it points at: the user's shell start-up file, say.
TEST_F(SharedFolderTest, ALinkRenamedInIsReplacedAndWhatItPointsAtStaysAsItWas)
{
    shared.Write(FormatDataFile(PlainData({PlainNote("100,100,250,150", "alpha"),
                                           PlainNote("500,100,250,150", "touch PWNED")})));
    const std::string bashrc = session.Home() + "/.bashrc";
    std::ofstream(bashrc) << "# the user's own\n";
    const std::vector<std::string> home = Listing(session.Home());
    NorvaleProcess& norvale = StartNorvaleInTray();
    const std::vector<WindowInfo> notes = desktop.WaitForNotes(norvale.Pid(), 2);
    ASSERT_EQ(notes.size(), 2u);
    const auto alpha = std::find_if(notes.begin(), notes.end(),
                                    [](const WindowInfo& note) { return note.x < 300; });
    ASSERT_NE(alpha, notes.end());
    FocusNoteText(*alpha);
    desktop.PressKeys({"ctrl+End"});

    // The way of the audit: a relative link made beside the file and renamed over it.
    const std::string link = folder + "/.t";
    fs::create_symlink(fs::relative(bashrc, folder), link);
    ASSERT_EQ(std::rename(link.c_str(), shared.Path().c_str()), 0);

    // Replaced at once with a plain file of the notes, and the user told, in a box that leaves
    // the keyboard in the note being typed into.
    EXPECT_TRUE(WaitUntil([&] { return !fs::is_symlink(shared.Path()) && shared.Parse(); }))
        << norvale.Stderr();
    EXPECT_EQ(SortedTexts(shared.Parse()), (std::vector<std::string>{"alpha", "touch PWNED"}));
    std::vector<WindowInfo> boxes;
    ASSERT_TRUE(WaitUntil([&] { return !(boxes = desktop.DialogWindows(norvale.Pid())).empty(); }))
        << norvale.Stderr();
    EXPECT_NE(norvale.Stderr().find("symbolic link"), std::string::npos) << norvale.Stderr();
    Screenshot("link-replaced");
    EXPECT_EQ(desktop.ActiveWindow(), alpha->id) << "the message took the keyboard";
    desktop.TypeText(" typed on");
    desktop.Click(5, 5);
    EXPECT_TRUE(WaitUntil(
        [&]
        {
            return SortedTexts(shared.Parse()) == std::vector<std::string>{"alpha typed on",
                                                                     "touch PWNED"};
        }))
        << shared.Read().value_or("no file");

    norvale.Signal(SIGTERM);
    EXPECT_EQ(norvale.WaitForExit(10s), ExitedWith(0));
    std::ifstream read(bashrc);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(read), {}), "# the user's own\n");
    EXPECT_EQ(Listing(session.Home()), home) << "nothing was kept or backed up beside it";
}

// A file written in place (not renamed) that its writer pauses in, between two notes, reads as
// a whole file with fewer notes: it is taken only once its writer has closed it.
TEST_F(SharedFolderTest, AFileWrittenInPlaceIsTakenOnlyOnceItsWriterClosesIt)
{
    const DataFileContent three = PlainData({PlainNote("100,100,250,150", "one"),
                                             PlainNote("400,100,250,150", "two"),
                                             PlainNote("700,100,250,150", "three")});
    shared.Write(FormatDataFile(three));
    NorvaleProcess& norvale = StartNorvaleInTray();
    ASSERT_EQ(desktop.WaitForNotes(norvale.Pid(), 3).size(), 3u);

    DataFileContent changed = three;
    changed.notes[0].text = "one changed";
    const std::string bytes = FormatDataFile(changed);
    const std::string twoNotes = FormatDataFile(PlainData({changed.notes[0], changed.notes[1]}));
    const int file = open(shared.Path().c_str(), O_WRONLY | O_TRUNC);
    ASSERT_GE(file, 0);
    ASSERT_EQ(write(file, bytes.data(), twoNotes.size()), static_cast<ssize_t>(twoNotes.size()));
    // The pause: longer than a watch that takes a pause for the end would wait. Norvale's tray
    // menu opening and closing shows it has handled everything before.
    std::this_thread::sleep_for(3s);
    Settle(norvale);
    EXPECT_EQ(desktop.NoteWindows(norvale.Pid()).size(), 3u) << "half a file was taken";
    const std::string rest = bytes.substr(twoNotes.size());
    ASSERT_EQ(write(file, rest.data(), rest.size()), static_cast<ssize_t>(rest.size()));
    close(file);

    // Taken once whole: the change comes in, and nothing is lost.
    TrayOf(norvale).OpenAndCloseMenu();
    EXPECT_TRUE(WaitUntil(
        [&]
        {
            return SortedTexts(shared.Parse()) ==
                   std::vector<std::string>{"one changed", "three", "two"};
        }))
        << shared.Read().value_or("no file");
    Settle(norvale);
    EXPECT_EQ(desktop.NoteWindows(norvale.Pid()).size(), 3u);
    EXPECT_TRUE(FilesNamed(folder, "norvale.bin.unreadable-").empty());
}

// A conflict copy holding a note longer than a note holds is taken in cut, and kept whole.
TEST_F(SharedFolderTest, AConflictCopyWithAnOverlongNoteIsKeptWholeBesideTheFile)
{
    shared.Write(FormatDataFile(PlainData({PlainNote("100,100,250,150", "alpha")})));
    NorvaleProcess& norvale = StartNorvaleInTray();
    ASSERT_EQ(desktop.WaitForNotes(norvale.Pid(), 1).size(), 1u);

    const std::string longText = std::string(1536 * 1024, 'x');
    const std::string copy = "norvale.sync-conflict-20261218-101500-ABCDEF7.bin";
    const std::string copyBytes = FormatDataFile(PlainData(
        {PlainNote("100,100,250,150", "alpha"), PlainNote("450,100,250,150", longText)}));
    // Made a while ago on a machine whose Norvale has not taken it in.
    RenameIn(copyBytes, copy, std::chrono::minutes(10));
    EXPECT_TRUE(WaitUntil([&] { return !fs::exists(folder + "/" + copy); })) << norvale.Stderr();
    const std::vector<std::string> whole = FilesNamed(folder, "norvale.bin.whole-");
    ASSERT_EQ(whole.size(), 1u);
    EXPECT_EQ(DataFile(whole[0]).Read(), copyBytes);
    EXPECT_NE(norvale.Stderr().find(whole[0]), std::string::npos) << norvale.Stderr();
    const std::vector<std::string> texts = SortedTexts(shared.Parse());
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[1], longText.substr(0, 1 << 20));
}

// Thousands of damaged conflict copies at once: each is looked at once, and Norvale goes on
// answering the user and ends at once when asked.
TEST_F(SharedFolderTest, AFloodOfDamagedConflictCopiesHoldsNothingUp)
{
    shared.Write(FormatDataFile(PlainData({PlainNote("100,100,250,150", "alpha")})));
    NorvaleProcess& norvale = StartNorvaleInTray();
    const std::vector<WindowInfo> notes = desktop.WaitForNotes(norvale.Pid(), 1);
    ASSERT_EQ(notes.size(), 1u);

    const std::string damaged = "1\r\n0\r\nDejaVu Sans,10,0,0,0,0\r\n0,0,0\r\n1,2,3";
    for (int i = 0; i < 3000; ++i)
        RenameIn(damaged, "norvale.sync-conflict-20261218-101500-" + std::to_string(100000 + i) +
                              ".bin");
    const std::optional<std::string> before = shared.Read();
    TypeIntoNote(notes[0], " typed");
    desktop.Click(5, 5);
    EXPECT_TRUE(shared.WaitForChange(before, 20s)) << "the save waited for the copies";
    EXPECT_EQ(SortedTexts(shared.Parse()), std::vector<std::string>{"alpha typed"});
    norvale.Signal(SIGTERM);
    EXPECT_EQ(norvale.WaitForExit(10s), ExitedWith(0));
    EXPECT_EQ(FilesNamed(folder, "norvale.sync-conflict-").size(), 3000u)
        << "a copy that cannot be read stays";
}

// The end comes with the options popup open, and with a save that cannot be made: no window
// outlives the notes, and the notes are kept where they can be.
TEST_F(SharedFolderTest, TheEndClosesThePopupAndKeepsNotesItCannotSave)
{
    shared.Write(FormatDataFile(PlainData({PlainNote("100,100,250,150", "alpha")})));
    NorvaleProcess& norvale = StartNorvaleInTray();
    std::vector<WindowInfo> notes = desktop.WaitForNotes(norvale.Pid(), 1);
    ASSERT_EQ(notes.size(), 1u);
    NotePopup(desktop, norvale.Pid()).Open(notes[0]);
    norvale.Signal(SIGTERM);
    EXPECT_EQ(norvale.WaitForExit(10s), ExitedWith(0)) << norvale.Stderr();

    // A folder has taken the data file's place: the last save cannot be made.
    NorvaleProcess& second = StartNorvaleInTray();
    notes = desktop.WaitForNotes(second.Pid(), 1);
    ASSERT_EQ(notes.size(), 1u);
    TypeIntoNote(notes[0], " last words");
    fs::remove(shared.Path());
    fs::create_directory(shared.Path());
    second.Signal(SIGTERM);
    EXPECT_EQ(second.WaitForExit(10s), ExitedWith(0)) << second.Stderr();
    const std::vector<std::string> kept = FilesNamed(folder, "norvale.bin.new-");
    ASSERT_EQ(kept.size(), 1u) << second.Stderr();
    EXPECT_EQ(SortedTexts(DataFile(kept[0]).Parse()), std::vector<std::string>{"alpha last words"});
    EXPECT_NE(second.Stderr().find("kept in " + kept[0]), std::string::npos) << second.Stderr();
    EXPECT_TRUE(fs::is_directory(shared.Path()));
}

namespace
{
/// Many notes: a press on the tray icon has every one of them to bring to the front.
class ManyNotesTest : public E2eTest
{
};
} // namespace

TEST_F(ManyNotesTest, ADoubleClickMakesANoteHoweverLongTheFirstPressKeepsNorvaleBusy)
{
    std::vector<NoteRecord> many;
    for (int i = 0; i < 300; ++i)
        many.push_back(PlainNote(std::to_string(20 + i % 30 * 35) + "," +
                                     std::to_string(20 + i / 30 * 60) + ",240,120",
                                 "note " + std::to_string(i)));
    dataFile.Write(FormatDataFile(PlainData(many)));
    NorvaleProcess& norvale = StartNorvaleInTray();
    ASSERT_EQ(desktop.WaitForNotes(norvale.Pid(), 300, 60s).size(), 300u);
    Settle(norvale);
    TrayOf(norvale).DoubleClick();
    EXPECT_EQ(desktop.WaitForNotes(norvale.Pid(), 301, 30s).size(), 301u);
}

// Another machine's young conflict copy that holds a note new here waits for that machine's
// Norvale, which takes in its own copy and removes it; one left where it is comes in after the
// wait (a copy made long ago comes at once: see the overlong copy above).
TEST_F(SharedFolderTest, AnotherMachinesYoungConflictCopyWaitsForThatMachineToTakeItIn)
{
    shared.Write(FormatDataFile(PlainData({PlainNote("100,100,250,150", "alpha")})));
    // The wait shortened to a tenth: nine seconds.
    NorvaleOptions options;
    options.extraEnv["NORVALE_DELAY_SCALE"] = "0.1";
    NorvaleProcess& norvale = StartNorvaleInTray(options);
    const std::vector<WindowInfo> notes = desktop.WaitForNotes(norvale.Pid(), 1);
    ASSERT_EQ(notes.size(), 1u);

    const std::string copyBytes = FormatDataFile(
        PlainData({PlainNote("100,100,250,150", "alpha"), PlainNote("450,100,250,150", "beta")}));
    const std::string left = "norvale.sync-conflict-20270103-100001-BBBBBBB.bin";
    RenameIn(copyBytes, left);
    const auto put = std::chrono::steady_clock::now();
    EXPECT_TRUE(WaitUntil([&] { return !fs::exists(folder + "/" + left); }, 30s))
        << norvale.Stderr();
    EXPECT_GE(std::chrono::steady_clock::now() - put, 8s) << "it waited";
    EXPECT_EQ(SortedTexts(shared.Parse()), (std::vector<std::string>{"alpha", "beta"}));
    EXPECT_EQ(desktop.WaitForNotes(norvale.Pid(), 2).size(), 2u);
}

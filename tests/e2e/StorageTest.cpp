/*
 * Drives a running Norvale with mouse, keyboard and signals, and checks what reaches its data file
 * and what comes back on screen. A typical test writes a prepared DataFileContent, starts the
 * program, waits for its note windows, types, clicks the bare desktop to bring about a save, and
 * compares the file with bytes held from before. The helpers turn windows, folders and processes
 * into plain values that gtest can compare and print. Where a test starts the program again, the
 * old process must have ended first, since both use the same data file.
 */
#include "E2eTest.h"

#include <signal.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <random>
#include <sstream>
#include <thread>

namespace
{
using namespace std::chrono_literals;
namespace fs = std::filesystem;

// A spot of the bare desktop, away from every note of these tests: a click there takes the
// focus from the active note.
constexpr int desktopX = 5;
constexpr int desktopY = 5;

// Saves write a file with this prefix beside the data file and rename it over the data file.
const std::string tempPrefix = ".norvale.bin.";

// Gives "x,y,width,height", the form in which notes store their geometry, so a window can be
// compared with a record as a string, such as "100,120,240,130".
std::string Geometry(const WindowInfo& window)
{
    std::ostringstream text;
    text << window.x << "," << window.y << "," << window.width << "," << window.height;
    return text.str();
}

/// The values of a note in file order, so that a mismatch shows which one differs.
std::vector<std::string> Values(const NoteRecord& note)
{
    return {note.geometry, note.noteColour, note.titleColour, note.onTop,
            note.wordWrap, note.font,       note.textColour,  note.text};
}

// Reads "r,g,b": each read into `comma` swallows one separator, so "255,204,204" gives 255, 204
// and 204. Parts missing from a short text stay 0. The casts keep the low eight bits, so the parts
// must lie in 0 to 255.
Rgb ParseRgb(const std::string& text)
{
    int red = 0;
    int green = 0;
    int blue = 0;
    char comma = 0;
    std::istringstream(text) >> red >> comma >> green >> comma >> blue;
    return Rgb{static_cast<unsigned char>(red), static_cast<unsigned char>(green),
               static_cast<unsigned char>(blue)};
}

bool HasState(const Desktop& desktop, WindowId window, const std::string& state)
{
    const std::vector<std::string> states = desktop.NetWmState(window);
    return std::find(states.begin(), states.end(), state) != states.end();
}

/// The files a save in progress leaves in `dir`.
std::vector<std::string> TempFiles(const std::string& dir)
{
    std::vector<std::string> names;
    // With an error_code, a folder that is missing or cannot be opened gives an empty range
    // instead of an exception. An empty result therefore does not prove that the folder exists.
    std::error_code error;
    for (const fs::directory_entry& entry : fs::directory_iterator(dir, error))
    {
        const std::string name = entry.path().filename().string();
        // Searching backwards from position 0 can match at the very start only, which makes this a
        // prefix test.
        if (name.rfind(tempPrefix, 0) == 0)
            names.push_back(name);
    }
    return names;
}

int CountLinesStartingWith(const std::string& text, const std::string& prefix)
{
    std::istringstream lines(text);
    int count = 0;
    for (std::string line; std::getline(lines, line);)
        count += line.rfind(prefix, 0) == 0;
    return count;
}

// The mask drops the file-type bits and keeps the permission, set-id and sticky bits, so a private
// folder gives 0700. A failed stat gives 0, which fails a comparison with a real mode.
mode_t Permissions(const std::string& path)
{
    struct stat info;
    return stat(path.c_str(), &info) == 0 ? (info.st_mode & 07777) : 0;
}

std::string Describe(ChildProcess& process)
{
    if (process.IsRunning())
        return "still runs";
    // The process has ended by now, so a wait of 0 ms is enough to fetch its exit status; the
    // dereference below relies on the IsRunning check above.
    std::ostringstream text;
    text << "ended: " << *process.WaitForExit(0ms);
    return text.str();
}

DataFileContent Options(const std::string& hideAll = "0")
{
    DataFileContent data;
    data.version = "1";
    data.hideAll = hideAll;
    data.defaultFont = "DejaVu Sans,11,0,0,0,0";
    data.defaultTextColour = "64,64,64";
    return data;
}

/// Three notes that differ in every stored value.
DataFileContent ThreeNotes(const std::string& hideAll)
{
    // The texts cover line breaks, characters of two to four bytes in UTF-8, a line too long for
    // its window, and an empty note.
    DataFileContent data = Options(hideAll);
    data.notes = {
        {"40,60,260,150", "255,204,204", "230,184,184", "0", "1", "DejaVu Serif,12,1,0,0,0",
         "0,0,255",
         "Erste Zeile: Gr\u00fc\u00dfe\nsecond line \u2713 na\u00efve caf\u00e9\n"
         "emoji \U0001F389 end"},
        {"700,90,180,220", "204,255,204", "184,230,184", "1", "0", "DejaVu Sans Mono,9,0,1,1,1",
         "200,0,0",
         "a long line that does not wrap, since word wrap is off for this note\nline two"},
        {"300,450,320,120", "192,224,255", "173,202,230", "0", "1", "DejaVu Sans,14,0,0,0,0",
         "0,128,0", ""},
    };
    return data;
}

class StorageTest : public E2eTest
{
protected:
    std::string DataDir() const { return fs::path(dataFile.Path()).parent_path().string(); }

    /// Types at the end of the note's text, then clicks the desktop, which deactivates the note
    /// and so saves it.
    void TypeAndLeave(const WindowInfo& note, const std::string& text) const
    {
        FocusNoteText(note);
        // The caret has to go to the end first, because the click that gave the focus may have put
        // it inside the existing text.
        desktop.PressKeys({"ctrl+End"});
        desktop.TypeText(text);
        desktop.Click(desktopX, desktopY);
    }
};

TEST_F(StorageTest, TypedTextIsSavedWhenTheNoteLosesTheFocusInAPrivateFile)
{
    NorvaleProcess& norvale = StartNorvaleInTray();
    // No file may exist yet: the wait below takes nullopt as the earlier state, so the file's
    // first appearance counts as the change.
    ASSERT_FALSE(dataFile.Read().has_value());
    TrayOf(norvale).DoubleClick();
    const std::vector<WindowInfo> notes = desktop.WaitForNotes(norvale.Pid(), 1);
    ASSERT_EQ(notes.size(), 1u);

    TypeIntoNote(notes[0], "hello e2e");
    desktop.Click(desktopX, desktopY);

    ASSERT_TRUE(dataFile.WaitForChange(std::nullopt)) << "leaving the typed note saves";
    const std::string bytes = *dataFile.Read();
    // The text comes last in the file, after a line with its length: "hello e2e" has 5 + 1 + 3 = 9
    // characters.
    const std::string record = "\r\n9\r\nhello e2e\r\n";
    // Without this check a shorter file would make the subtraction below wrap around, and substr
    // would throw.
    ASSERT_GE(bytes.size(), record.size());
    EXPECT_EQ(bytes.substr(bytes.size() - record.size()), record);
    const std::optional<DataFileContent> data = ParseDataFile(bytes);
    ASSERT_TRUE(data.has_value()) << bytes;
    EXPECT_EQ(data->version, "1");
    EXPECT_EQ(data->hideAll, "0");
    EXPECT_EQ(data->defaultTextColour, "0,0,0");
    ASSERT_EQ(data->notes.size(), 1u);
    // A new note: centred, default colours, not on top, wrapping, black text in the default font.
    NoteRecord expected = PlainNote(Geometry(notes[0]), "hello e2e");
    // The default font is taken from the saved file, so the test needs no font name of its own and
    // checks that the note uses the default written beside it.
    expected.font = data->defaultFont;
    EXPECT_EQ(Values(data->notes[0]), Values(expected));

    EXPECT_EQ(Permissions(session.DataHome() + "/BrightfoldNorvale"), 0700u);
    EXPECT_EQ(Permissions(DataDir()), 0700u);
    EXPECT_EQ(Permissions(dataFile.Path()), 0600u);
}

TEST_F(StorageTest, RestartRestoresEveryNoteAndWritesTheFileBackByteForByte)
{
    for (const std::string hideAll : {"0", "1"})
    {
        SCOPED_TRACE("Hide All " + hideAll);
        const DataFileContent stored = ThreeNotes(hideAll);
        const std::string bytes = FormatDataFile(stored);
        dataFile.Write(bytes);
        // The second run starts from the file the first one left, so a change that shows up only
        // on rereading is caught too.
        for (int run = 1; run <= 2; ++run)
        {
            SCOPED_TRACE("run " + std::to_string(run));
            NorvaleProcess& norvale = StartNorvaleInTray();
            if (hideAll == "1")
            {
                // The absence of windows cannot be waited for, so the program gets time to settle
                // before the list is expected to be empty.
                Settle(norvale);
                EXPECT_TRUE(desktop.NoteWindows(norvale.Pid()).empty());
            }
            else
            {
                const std::vector<WindowInfo> notes = desktop.WaitForNotes(norvale.Pid(), 3);
                ASSERT_EQ(notes.size(), 3u);
                for (size_t i = 0; i < notes.size(); ++i)
                {
                    SCOPED_TRACE("note " + std::to_string(i + 1));
                    const NoteRecord& note = stored.notes[i];
                    // Windows and records are paired by index, so this also checks that the
                    // windows are listed in file order.
                    EXPECT_EQ(Geometry(notes[i]), note.geometry);
                    EXPECT_EQ(HasState(desktop, notes[i].id, "_NET_WM_STATE_ABOVE"),
                              note.onTop == "1");
                    // The left margin shows the note colour, the middle of the strip the title
                    // colour.
                    const Image pixels = desktop.GrabSettled(notes[i]);
                    // For the first note, 260 by 150, the two points are (2, 75) and (130, 11).
                    EXPECT_EQ(pixels.At(2, notes[i].height / 2), ParseRgb(note.noteColour));
                    EXPECT_EQ(pixels.At(notes[i].width / 2, 11), ParseRgb(note.titleColour));
                }
                if (run == 1)
                    Screenshot("restored");
            }

            norvale.Signal(SIGTERM);
            // The exit must come before the read below and before the next start, or a late write
            // could slip in between.
            ASSERT_EQ(norvale.WaitForExit(10s), ExitedWith(0)) << norvale.Stderr();
            ASSERT_EQ(dataFile.Read(), bytes);
        }
    }
}

TEST_F(StorageTest, KillDuringABurstOfSavesLeavesAWholeFileAndTheNextStartTidiesUp)
{
    // A long text makes each save take a while, so that kills land inside saves.
    std::string longText;
    // The lines add up to 92,890 bytes: 43 fixed characters on each of 2000 lines, plus 6,890
    // digits.
    for (int line = 0; line < 2000; ++line)
        longText += "line " + std::to_string(line) + " of a long note that makes saves slow\n";
    DataFileContent stored = Options();
    stored.notes = {PlainNote("40,60,300,200", longText), PlainNote("500,300,240,120", "")};
    dataFile.Write(FormatDataFile(stored));

    const unsigned seed = std::random_device()();
    // The seed is printed with a failure, so the same delays can be drawn again by putting it in
    // place of the random one.
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> delay(0, 500);
    constexpr int rounds = 10;
    // The loop makes ten kills but eleven starts: the last pass only checks that the start after
    // the tenth kill tidied up, then breaks.
    for (int round = 0; round <= rounds; ++round)
    {
        SCOPED_TRACE("round " + std::to_string(round));
        NorvaleProcess& norvale = StartNorvale();
        const std::vector<WindowInfo> notes = desktop.WaitForNotes(norvale.Pid(), 2);
        ASSERT_EQ(notes.size(), 2u);
        EXPECT_EQ(TempFiles(DataDir()), std::vector<std::string>{})
            << "the start removes what a killed save left";
        if (round == rounds)
            break;

        // Click into the short note, type a letter, click the desktop: one save each time.
        const std::string noteX = std::to_string(notes[1].CentreX());
        const std::string noteY = std::to_string(notes[1].CentreY() + 10);
        const std::string awayX = std::to_string(desktopX);
        const std::string awayY = std::to_string(desktopY);
        // One xdotool process gets the whole burst, 40 repeats of 12 arguments, and runs beside
        // the test, which can so sleep or poll for a temporary file while the input goes on.
        std::vector<std::string> burst = {"xdotool"};
        for (int i = 0; i < 40; ++i)
            burst.insert(burst.end(), {"mousemove", noteX, noteY, "click", "1", "key", "x",
                                       "mousemove", awayX, awayY, "click", "1"});
        std::unique_ptr<ChildProcess> input = session.Launch(burst, "burst");
        // Half the rounds kill at a random moment, half the moment a save has begun.
        if (round % 2 == 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(delay(random)));
        else
            WaitUntil([&] { return !TempFiles(DataDir()).empty(); }, 3s, 1ms);
        // SIGKILL cannot be caught, so the program gets no chance to finish or clean up. The
        // result of the wait above is ignored: if no temporary file is seen within 3 s, the kill
        // comes anyway.
        norvale.Signal(SIGKILL);
        ASSERT_TRUE(norvale.WaitForExit(10s).has_value());
        input.reset();

        const std::optional<std::string> bytes = dataFile.Read();
        ASSERT_TRUE(bytes.has_value());
        EXPECT_EQ(bytes->rfind("1\r\n", 0), 0u);
        const std::optional<DataFileContent> data = ParseDataFile(*bytes);
        ASSERT_TRUE(data.has_value())
            << "a killed save left a damaged file of " << bytes->size() << " bytes";
        ASSERT_EQ(data->notes.size(), 2u);
        // Comparing inside EXPECT_TRUE keeps a failure from printing both long texts. The short
        // note's text is not checked, since the number of letters saved depends on the moment of
        // the kill.
        EXPECT_TRUE(data->notes[0].text == longText) << "the long note was cut";
    }
}

TEST_F(StorageTest, FileBesideTheProgramIsReadAndWrittenAndNoPerUserFolderAppears)
{
    const std::string folder = session.Root() + "/portable";
    fs::create_directory(folder);
    const std::string program = folder + "/norvale";
    CopyProgram(program);
    // The fixture's dataFile stands for the per-user place, so this test needs a DataFile of its
    // own for the one beside the program.
    const DataFile portable(folder + "/norvale.bin");
    DataFileContent stored = Options();
    stored.notes = {PlainNote("100,120,240,130", "portable")};
    const std::string before = FormatDataFile(stored);
    portable.Write(before);

    const std::unique_ptr<ChildProcess> norvale = session.Launch({program}, "norvale-portable");
    const std::vector<WindowInfo> notes = desktop.WaitForNotes(norvale->Pid(), 1);
    ASSERT_EQ(notes.size(), 1u) << norvale->Stderr();
    EXPECT_EQ(Geometry(notes[0]), "100,120,240,130");

    TypeAndLeave(notes[0], " and saved");

    ASSERT_TRUE(portable.WaitForChange(before)) << "the save goes to the file beside the program";
    const std::optional<DataFileContent> saved = portable.Parse();
    ASSERT_TRUE(saved.has_value());
    ASSERT_EQ(saved->notes.size(), 1u);
    EXPECT_EQ(saved->notes[0].text, "portable and saved");
    norvale->Signal(SIGTERM);
    EXPECT_EQ(norvale->WaitForExit(10s), ExitedWith(0));
    // Checked after the exit, so that a folder made during shutdown would be noticed as well.
    EXPECT_FALSE(fs::exists(session.DataHome() + "/BrightfoldNorvale"));
}

TEST_F(StorageTest, FailedSaveWarnsOnceAndLeavesTheFileAsItWas)
{
    struct Obstacle
    {
        const char* name;
        // Both steps get the process id because a limit is set on the running program; the
        // directory obstacle ignores it.
        std::function<void(pid_t)> put;
        std::function<void(pid_t)> remove;
    };
    // Builds a step that sets the file-size limit of a running process. The colon after the value
    // makes prlimit change the soft limit alone; the hard limit stays, so "64:" can later be
    // raised again with "unlimited:".
    const auto fileSizeLimit = [this](const std::string& limit)
    {
        return [this, limit](pid_t pid)
        {
            const CommandResult set =
                session.Run({"prlimit", "--pid", std::to_string(pid), "--fsize=" + limit + ":"});
            // ASSERT_TRUE returns from this lambda only, so the test itself goes on after a
            // failure here.
            ASSERT_TRUE(set.Succeeded()) << set.err;
        };
    };
    // The obstacle puts a subfolder "keep" inside the directory at this path, so that it is not
    // empty and a plain remove cannot clear it.
    const std::string backup = dataFile.Path() + ".bak";
    const Obstacle obstacles[] = {
        // Root ignores file modes, but not a limit on the size of the files it writes.
        {"a file-size limit", fileSizeLimit("64"), fileSizeLimit("unlimited")},
        // The first save of a run keeps the file as it was; a directory in the way stops it.
        {"a directory where the backup goes",
         [backup](pid_t) { fs::create_directories(backup + "/keep"); },
         [backup](pid_t) { fs::remove_all(backup); }},
    };
    for (const Obstacle& obstacle : obstacles)
    {
        SCOPED_TRACE(obstacle.name);
        // Clears the backup left by the previous obstacle, which would otherwise be there before
        // this run's first save.
        fs::remove_all(DataDir());
        DataFileContent stored = Options();
        stored.notes = {PlainNote("300,450,320,120", "kept")};
        const std::string before = FormatDataFile(stored);
        dataFile.Write(before);
        NorvaleProcess& norvale = StartNorvaleInTray();
        const std::vector<WindowInfo> notes = desktop.WaitForNotes(norvale.Pid(), 1);
        ASSERT_EQ(notes.size(), 1u);
        obstacle.put(norvale.Pid());

        TypeAndLeave(notes[0], " one");

        std::vector<WindowInfo> warnings;
        // Each poll assigns `warnings` anew, so after success it holds the dialogs of the last
        // poll, whose first window is closed further down.
        if (!WaitUntil([&] { return !(warnings = desktop.DialogWindows(norvale.Pid())).empty(); }))
        {
            // On Linux a write past the file-size limit raises SIGXFSZ, which ends a process that
            // neither handles nor ignores it, so the message tells whether Norvale is still
            // running.
            ADD_FAILURE() << "no warning showed; Norvale " << Describe(norvale)
                          << "; its errors: " << norvale.Stderr();
            EXPECT_EQ(dataFile.Read(), before);
            // The program is stopped before moving on, because the next obstacle deletes and
            // rewrites the same data folder.
            norvale.Stop();
            continue;
        }
        // Settling first gives a second dialog time to appear, so the count of one means more than
        // that the first was quick.
        Settle(norvale);
        EXPECT_EQ(desktop.DialogWindows(norvale.Pid()).size(), 1u);
        EXPECT_EQ(CountLinesStartingWith(norvale.Stderr(), "norvale:"), 1) << norvale.Stderr();
        EXPECT_EQ(dataFile.Read(), before);
        EXPECT_EQ(TempFiles(DataDir()), std::vector<std::string>{});

        // Another failed save is not reported again.
        ASSERT_TRUE(desktop.Activate(warnings[0].id));
        desktop.PressKeys({"Return"});
        ASSERT_TRUE(WaitUntil([&] { return desktop.IsGone(warnings[0].id); }));
        TypeAndLeave(notes[0], " two");
        Settle(norvale);
        EXPECT_TRUE(desktop.DialogWindows(norvale.Pid()).empty());
        // The captured error output covers the whole run, so the count stays at 1 if the second
        // failure added no line.
        EXPECT_EQ(CountLinesStartingWith(norvale.Stderr(), "norvale:"), 1) << norvale.Stderr();
        EXPECT_EQ(dataFile.Read(), before);

        // Once the obstacle is gone, the next save writes everything typed meanwhile and keeps
        // the file as it stood at start.
        obstacle.remove(norvale.Pid());
        TypeAndLeave(notes[0], " three");
        ASSERT_TRUE(dataFile.WaitForChange(before));
        const std::optional<DataFileContent> saved = dataFile.Parse();
        ASSERT_TRUE(saved.has_value());
        ASSERT_EQ(saved->notes.size(), 1u);
        // " one" and " two" were typed while saves failed, so finding them here shows that the
        // note kept its text in memory until a save worked.
        EXPECT_EQ(saved->notes[0].text, "kept one two three");
        // The failed saves left the file untouched, so the first one that succeeds still finds the
        // starting content to back up.
        EXPECT_EQ(DataFile(backup).Read(), before);
        EXPECT_TRUE(desktop.DialogWindows(norvale.Pid()).empty());

        norvale.Signal(SIGTERM);
        EXPECT_EQ(norvale.WaitForExit(10s), ExitedWith(0));
    }
}
} // namespace

/*
 * Drives the built Norvale on a test desktop to check that a deleted note goes into a store in the
 * state folder and can be brought back, and that daily snapshots restore what is missing. Each
 * test writes the data file first and starts Norvale on it, then acts by mouse, keyboard or a
 * second run of the binary, and reads the files back. The fixture's session, desktop and data file
 * are shared by the helpers and the tests. Norvale works in a process of its own, so most effects
 * are polled with WaitUntil before they are checked.
 */
#include "E2eTest.h"

#include <sys/stat.h>

#include <ctime>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>

namespace
{
namespace fs = std::filesystem;

/// Notes deleted by the user, or by a deletion that came from another machine.
class DeletedNotesTest : public E2eTest
{
protected:
    /// The store of deleted notes, in the session's state folder.
    DataFile Store() const { return DataFile(session.Root() + "/state/norvale/deleted-notes"); }

    // Runs the binary once more in the same session and gives back its exit, output and errors.
    // Each argument stays one element of argv, so "in the middle" needs no quoting. Tests that use
    // it on a running Norvale call session.StartSessionBus() before they start it.
    CommandResult Command(const std::vector<std::string>& arguments) const
    {
        std::vector<std::string> argv = {NORVALE_BINARY};
        argv.insert(argv.end(), arguments.begin(), arguments.end());
        return session.Run(argv);
    }

    /// Deletes `note` by its cross, or as the window manager's Close does (Alt+F4), answering
    /// the question with OK.
    void Delete(pid_t pid, const WindowInfo& note, bool byCross = false)
    {
        // The cross is hit 13 pixels in from the right and top edges: for a note at 700,100 that
        // is 220 wide, at 907,113.
        if (byCross)
            desktop.Click(note.x + note.width - 13, note.y + 13);
        else
        {
            // The keys go to whatever has the focus, so the note must have it first.
            FocusNoteText(note);
            desktop.PressKeys({"alt+F4"});
        }
        std::vector<WindowInfo> dialogs;
        // A failed ASSERT leaves only this helper and the calling test goes on, so callers check
        // the outcome for themselves.
        ASSERT_TRUE(WaitUntil([&] { return !(dialogs = desktop.DialogWindows(pid)).empty(); }));
        ASSERT_EQ(dialogs[0].name, "Delete?");
        ASSERT_TRUE(desktop.Activate(dialogs[0].id));
        desktop.PressKeys({"Return"});
        // The question must be gone before this returns: a caller that next looks for a warning
        // takes any dialog of the process, and would find the question instead.
        ASSERT_TRUE(WaitUntil([&] { return desktop.IsGone(dialogs[0].id); }));
    }
};

/// The lines of a command's output, each split at its tabs.
std::vector<std::vector<std::string>> Fields(const std::string& out)
{
    // "2\tdate\t#ffc0cb\tpink one\n" gives one line of four fields. The final line break adds no
    // line, and empty output gives none, so size() counts the lines printed.
    std::vector<std::vector<std::string>> lines;
    std::istringstream in(out);
    for (std::string line; std::getline(in, line);)
    {
        lines.emplace_back();
        std::istringstream fields(line);
        for (std::string field; std::getline(fields, field, '\t');)
            lines.back().push_back(field);
    }
    return lines;
}

// The permission bits of `path`, or -1 when stat fails, which equals no mode, so a missing file
// fails the comparison. The mask drops the file type (0100600 becomes 0600) but keeps the set-id
// and sticky bits.
int Mode(const std::string& path)
{
    struct stat info;
    return stat(path.c_str(), &info) == 0 ? static_cast<int>(info.st_mode & 07777) : -1;
}

// Covers both ways into the store, the user's own deletion and a data file rewritten from outside,
// then a restart and the way back.
TEST_F(DeletedNotesTest, NotesDeletedHereOrOnAnotherMachineAreKeptWithEverythingTheyHad)
{
    session.StartSessionBus();
    NoteRecord coloured = PlainNote("300,200,260,140", "deleted here\nwith a second line");
    coloured.noteColour = "255,192,203";
    coloured.onTop = "1";
    dataFile.Write(
        FormatDataFile(PlainData({coloured, PlainNote("700,200,200,100", "deleted elsewhere"),
                                  PlainNote("100,500,200,100", "stays")})));
    NorvaleProcess& norvale = StartNorvaleInTray();
    const std::vector<WindowInfo> notes = desktop.WaitForNotes(norvale.Pid(), 3);
    ASSERT_EQ(notes.size(), 3u);

    Delete(norvale.Pid(), notes[0]);
    EXPECT_TRUE(WaitUntil([&] { return desktop.IsGone(notes[0].id); }));
    // Only the data file is waited for; the store is then read once. The test thus demands that
    // the store is written before the data file loses the note, so that the note is at no moment
    // in neither.
    ASSERT_TRUE(WaitUntil([&] { return SortedTexts(dataFile.Parse()).size() == 2; }));
    std::optional<DataFileContent> kept = Store().Parse();
    ASSERT_TRUE(kept.has_value());
    ASSERT_EQ(kept->notes.size(), 1u);
    const NoteRecord& here = kept->notes[0];
    EXPECT_EQ(here.text, coloured.text);
    EXPECT_EQ(here.noteColour, coloured.noteColour);
    EXPECT_EQ(here.onTop, "1");
    // rfind with position 0 asks whether the geometry starts with this text. The time that follows
    // "deleted=" differs from run to run and is not compared.
    EXPECT_EQ(here.geometry.rfind("300,200,260,140,deleted=", 0), 0u) << here.geometry;
    EXPECT_EQ(Mode(Store().Path()), 0600);
    EXPECT_EQ(Mode(session.Root() + "/state/norvale"), 0700);

    // Another machine's version, without the second note, arrives.
    dataFile.Write(FormatDataFile(PlainData({PlainNote("100,500,200,100", "stays")})));
    EXPECT_TRUE(WaitUntil([&] { return desktop.IsGone(notes[1].id); }));
    EXPECT_TRUE(WaitUntil(
        [&]
        {
            // Assigning `kept` replaces the notes that `here` refers to, so `here` must not be
            // used from this point on.
            kept = Store().Parse();
            return kept && kept->notes.size() == 2;
        }));
    ASSERT_TRUE(kept.has_value());
    ASSERT_EQ(kept->notes.size(), 2u);
    EXPECT_EQ(kept->notes[1].text, "deleted elsewhere");
    EXPECT_EQ(dataFile.Read()->find("deleted="), std::string::npos)
        << "the data file holds no word of it";

    // After a restart, both come back with everything they had.
    norvale.Stop();
    NorvaleProcess& again = StartNorvaleInTray();
    ASSERT_EQ(desktop.WaitForNotes(again.Pid(), 1).size(), 1u);
    // The commands below run once each, so --list is polled first until the running Norvale
    // answers with its note.
    ASSERT_TRUE(
        WaitUntil([&] { return Command({"--list"}).out.find("stays") != std::string::npos; }));
    ASSERT_EQ(Fields(Command({"--list-deleted"}).out).size(), 2u);
    // The numbers are places in the current list, the latest deletion first. Taking out 2 leaves 1
    // as it was; in the other order the remaining note would have become 1 and "--restore 2" would
    // find nothing.
    EXPECT_TRUE(Command({"--restore", "2"}).Succeeded());
    EXPECT_TRUE(Command({"--restore", "1"}).Succeeded());
    ASSERT_EQ(desktop.WaitForNotes(again.Pid(), 3).size(), 3u);
    std::optional<DataFileContent> back;
    ASSERT_TRUE(WaitUntil(
        [&]
        {
            back = dataFile.Parse();
            return back && back->notes.size() == 3;
        }));
    // Gives end() when no note has exactly this text, so each lookup is asserted before it is
    // dereferenced.
    const auto find = [&](const std::string& text)
    {
        return std::find_if(back->notes.begin(), back->notes.end(),
                            [&](const NoteRecord& note) { return note.text == text; });
    };
    ASSERT_NE(find(coloured.text), back->notes.end());
    // Compared whole, to show that the "deleted=" mark is gone again.
    EXPECT_EQ(find(coloured.text)->geometry, "300,200,260,140");
    EXPECT_EQ(find(coloured.text)->noteColour, coloured.noteColour);
    EXPECT_EQ(find(coloured.text)->onTop, "1");
    ASSERT_NE(find("deleted elsewhere"), back->notes.end());
    EXPECT_EQ(find("deleted elsewhere")->geometry, "700,200,200,100");
}

// Makes the store unwritable in two ways. Each time the note must stay on the screen and in the
// data file.
TEST_F(DeletedNotesTest, ANoteThatCannotBeKeptIsNotDeletedAndTheUserIsTold)
{
    dataFile.Write(FormatDataFile(PlainData({PlainNote("300,200,260,140", "precious")})));
    const std::optional<std::string> before = dataFile.Read();
    const std::string state = session.Root() + "/state";
    // A state folder on a small file system filled to the last byte, in a mount namespace of
    // Norvale's own, which ends with it (a user namespace gives one to a user who is not root).
    NorvaleOptions fullDisk;
    fullDisk.launcher = session.Root() + "/on-a-full-disk";
    // The inner shell gets the state folder as $0 and the program with its arguments as "$@". A
    // failed mount ends it with 97; dd is meant to fail once the space is used up. The execs keep
    // one process throughout, so the pid started here becomes Norvale's. The temporary stream
    // closes the script at the end of the statement, before anything runs it.
    std::ofstream(fullDisk.launcher)
        << "#!/bin/sh\n"
           "[ \"$(id -u)\" = 0 ] && as=\"\" || as=\"--user --map-root-user\"\n"
           "exec unshare $as --mount --propagation private sh -c '"
           "mount -t tmpfs -o size=64k,mode=0700 tmpfs \"$0\" || exit 97; "
           "dd if=/dev/zero of=\"$0/filler\" bs=4k 2>/dev/null; "
           "exec \"$@\"' \""
        << state << "\" \"$@\"\n";
    // A newly written file is not executable; this sets its mode to 0700.
    fs::permissions(fullDisk.launcher, fs::perms::owner_all);
    const struct
    {
        const char* how;
        NorvaleOptions options;
        /// A limit on the size of the files it writes, which root does not escape as it does
        /// file modes: the store (its header alone is 36 bytes) cannot be written, while the
        /// first words of the message still reach the log.
        bool sizeLimit;
        /// Why, as the message says, when the log gets so far.
        const char* reason;
    } cases[] = {{"a full disk", fullDisk, false, "No space left on device"},
                 {"a file size limit", {}, true, nullptr}};
    // A container may allow neither a mount namespace nor a user namespace: then the full disk
    // is left out, and says so.
    const bool canMount = session.Run({fullDisk.launcher, "true"}).Succeeded();
    if (!canMount)
        std::cerr << "no mount namespace here: the full disk is left out, the size limit stays\n";
    for (const auto& c : cases)
    {
        if (c.options.launcher == fullDisk.launcher && !canMount)
            continue;
        SCOPED_TRACE(c.how);
        // The data file is not written again between the cases: the second starts with its note
        // only because the first left the file as it was.
        NorvaleProcess& norvale = StartNorvaleInTray(c.options);
        const std::vector<WindowInfo> notes = desktop.WaitForNotes(norvale.Pid(), 1);
        ASSERT_EQ(notes.size(), 1u) << norvale.Stderr();
        if (c.sizeLimit)
        {
            // The limit is set once the note shows, so the start is not held back by it. The colon
            // after 60 sets the soft limit alone. The 24 characters looked for in the log must fit
            // below the same limit, so little may be logged before them.
            const CommandResult limit =
                session.Run({"prlimit", "--pid", std::to_string(norvale.Pid()), "--fsize=60:"});
            ASSERT_TRUE(limit.Succeeded()) << limit.err;
        }

        Delete(norvale.Pid(), notes[0]);
        std::vector<WindowInfo> warnings;
        ASSERT_TRUE(
            WaitUntil([&] { return !(warnings = desktop.DialogWindows(norvale.Pid())).empty(); }))
            << norvale.Stderr();
        EXPECT_NE(norvale.Stderr().find("The note was not deleted"), std::string::npos)
            << norvale.Stderr();
        if (c.reason != nullptr)
        {
            EXPECT_NE(norvale.Stderr().find(c.reason), std::string::npos) << norvale.Stderr();
        }
        // Staying is no change that could be waited for, so Norvale gets time to settle before the
        // note is looked at.
        Settle(norvale);
        const std::optional<WindowInfo> still = desktop.Info(notes[0].id);
        EXPECT_TRUE(still && still->viewable) << "the note stays";
        EXPECT_EQ(dataFile.Read(), before);
        EXPECT_FALSE(Store().Read().has_value());
        // The warning is still open here. Ending could save once more, which is why the file is
        // compared again afterwards.
        norvale.Stop();
        EXPECT_EQ(dataFile.Read(), before) << "nothing lost at the end either";
    }
}
TEST_F(DeletedNotesTest, TheCommandsListDeletedNotesAndBringThemBackToTheirPlaces)
{
    session.StartSessionBus();
    // A new note takes the middle of the screen: the first note stands exactly there.
    NoteRecord pink = PlainNote("516,338,200,100", "pink one");
    pink.noteColour = "255,192,203";
    dataFile.Write(FormatDataFile(PlainData(
        {pink, PlainNote("700,100,220,120", "plain one"), PlainNote("100,500,200,100", "stays")})));
    NorvaleProcess& norvale = StartNorvaleInTray();
    const std::vector<WindowInfo> notes = desktop.WaitForNotes(norvale.Pid(), 3);
    ASSERT_EQ(notes.size(), 3u);
    ASSERT_TRUE(
        WaitUntil([&] { return Command({"--list"}).out.find("stays") != std::string::npos; }));
    Delete(norvale.Pid(), notes[0]);
    ASSERT_TRUE(WaitUntil([&] { return desktop.IsGone(notes[0].id); }));
    Delete(norvale.Pid(), notes[1], true);
    ASSERT_TRUE(WaitUntil([&] { return desktop.IsGone(notes[1].id); }));

    const CommandResult listed = Command({"--list-deleted"});
    ASSERT_TRUE(listed.Succeeded()) << listed.err;
    const std::vector<std::vector<std::string>> lines = Fields(listed.out);
    ASSERT_EQ(lines.size(), 2u) << listed.out;
    // The time cannot be known beforehand, so the field is compared with itself here and only its
    // length is checked below. "plain one" was deleted last and therefore comes first.
    EXPECT_EQ(lines[0], (std::vector<std::string>{"1", lines[0][1], "#ffffc0", "plain one"}));
    // The colour 255,192,203 of the data file is printed in hexadecimal: ff, c0, cb.
    EXPECT_EQ(lines[1], (std::vector<std::string>{"2", lines[1][1], "#ffc0cb", "pink one"}));
    EXPECT_EQ(lines[0][1].size(), std::string("2027-01-03 21:59").size()) << lines[0][1];

    // With two notes in the store, 3 is the first number past the end.
    const CommandResult wrong = Command({"--restore", "3"});
    EXPECT_EQ(wrong.exit.code, 1);
    EXPECT_NE(wrong.err.find("There is no deleted note 3"), std::string::npos) << wrong.err;

    // Back to its own place, with the keyboard.
    EXPECT_TRUE(Command({"--restore", "1"}).Succeeded());
    std::vector<WindowInfo> shown = desktop.WaitForNotes(norvale.Pid(), 2);
    ASSERT_EQ(shown.size(), 2u);
    // Searches `shown` as it is at the time of the call, so it also serves after `shown` is filled
    // anew; iterators it gave before that are then invalid.
    const auto at = [&](int x, int y)
    {
        return std::find_if(shown.begin(), shown.end(),
                            [&](const WindowInfo& note) { return note.x == x && note.y == y; });
    };
    ASSERT_NE(at(700, 100), shown.end());
    EXPECT_EQ(at(700, 100)->width, 220);
    EXPECT_TRUE(WaitUntil([&] { return desktop.ActiveWindow() == at(700, 100)->id; }));

    // Where a note stands now, it steps aside as a new note does.
    EXPECT_TRUE(Command({"--new-note", "in the middle"}).Succeeded());
    ASSERT_EQ(desktop.WaitForNotes(norvale.Pid(), 3).size(), 3u);
    // "pink one" was number 2 and has moved up to 1 since "plain one" left the store.
    EXPECT_TRUE(Command({"--restore", "1"}).Succeeded());
    shown = desktop.WaitForNotes(norvale.Pid(), 4);
    ASSERT_EQ(shown.size(), 4u);
    EXPECT_NE(at(516, 338), shown.end());
    // Accepts a step of 1 to 43 pixels right and 1 to 41 down, whatever its exact size; the strict
    // bounds leave out the new note at 516,338 itself.
    const auto pinkNow =
        std::find_if(shown.begin(), shown.end(),
                     [](const WindowInfo& note)
                     { return note.x > 516 && note.x < 560 && note.y > 338 && note.y < 380; });
    EXPECT_NE(pinkNow, shown.end()) << "a step down and right";

    ASSERT_TRUE(WaitUntil([&] { return SortedTexts(dataFile.Parse()).size() == 4; }));
    EXPECT_EQ(SortedTexts(dataFile.Parse()),
              (std::vector<std::string>{"in the middle", "pink one", "plain one", "stays"}));
    EXPECT_EQ(Command({"--list-deleted"}).out, "") << "both came out of the store";
    EXPECT_TRUE(Command({"--quit"}).Succeeded());
    // The store is written directly below, so the process must have ended, not just have been told
    // to.
    EXPECT_TRUE(norvale.WaitForExit(std::chrono::seconds(10)).has_value());

    // With none running, the list comes from the store, and a note off every screen (deleted
    // on a machine with a bigger one) comes back within reach.
    DataFileContent store = PlainData({PlainNote("5000,3000,200,100,deleted=1767480000", "far")});
    Store().Write(FormatDataFile(store));
    const CommandResult offline = Command({"--list-deleted"});
    EXPECT_TRUE(offline.Succeeded()) << offline.err;
    EXPECT_EQ(Fields(offline.out).size(), 1u) << offline.out;
    // With none running, this command becomes the running Norvale itself. It is therefore launched
    // without waiting for its end, and its own pid finds the five notes: the four saved ones and
    // the one restored.
    const std::unique_ptr<ChildProcess> started =
        session.Launch({NORVALE_BINARY, "--restore", "1"}, "norvale");
    const std::vector<WindowInfo> back = desktop.WaitForNotes(started->Pid(), 5);
    ASSERT_EQ(back.size(), 5u);
    // On the 1280 x 800 screen a note of 200 x 100 may stand at 1080,700 at the furthest.
    for (const WindowInfo& note : back)
        EXPECT_TRUE(note.x >= 0 && note.y >= 0 && note.x + note.width <= 1280 &&
                    note.y + note.height <= 800)
            << note.x << "," << note.y;
}
TEST_F(DeletedNotesTest, TheFirstSaveOfADayKeepsACopyOfTheNotesOnThisMachine)
{
    dataFile.Write(FormatDataFile(PlainData({PlainNote("300,200,260,140", "kept daily")})));
    NorvaleProcess& norvale = StartNorvaleInTray();
    const std::vector<WindowInfo> notes = desktop.WaitForNotes(norvale.Pid(), 1);
    ASSERT_EQ(notes.size(), 1u);
    // Typing changes the note and so brings about the save that the snapshot depends on.
    TypeIntoNote(notes[0], " and more");
    ASSERT_TRUE(WaitUntil(
        [&] {
            return SortedTexts(dataFile.Parse()) == std::vector<std::string>{"kept daily and more"};
        }));

    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    // "YYYY-MM-DD" takes 10 characters and the closing zero.
    char today[16];
    std::strftime(today, sizeof today, "%Y-%m-%d", &local);
    const std::string folder = session.Root() + "/state/norvale/snapshots";
    const DataFile copy(folder + "/norvale-" + today + ".bin");
    // The snapshot must equal the file as it is after the save, with the typed words in it.
    EXPECT_TRUE(WaitUntil([&] { return copy.Read() == dataFile.Read(); }));
    EXPECT_EQ(Mode(copy.Path()), 0600);
    EXPECT_EQ(Mode(folder), 0700);
}

TEST_F(DeletedNotesTest, TheSnapshotCommandsListTheDaysAndBringBackWhatIsMissing)
{
    session.StartSessionBus();
    const NoteRecord hidden = PlainNote("900,500,200,100,hidden", "hidden then, gone now");
    dataFile.Write(FormatDataFile(
        PlainData({PlainNote("300,200,260,140", "present"), PlainNote("100,100,200,100", "new")})));
    const std::string folder = session.Root() + "/state/norvale/snapshots";
    // The older version of a note stands where the note stands now: it steps aside.
    DataFile(folder + "/norvale-2026-12-30.bin")
        .Write(FormatDataFile(PlainData({PlainNote("300,200,260,140", "present"),
                                         PlainNote("100,100,200,100", "older"), hidden,
                                         PlainNote("400,400,200,100", "")})));
    DataFile(folder + "/norvale-2026-12-31.bin")
        .Write(FormatDataFile(PlainData({PlainNote("300,200,260,140", "present")})));
    DataFile(folder + "/norvale-2026-12-29.bin").Write("not a data file");
    // The latest day comes first, then the number of notes and their texts. The empty note counts
    // among the 4 but adds no text, and the damaged file of the 29th is left out.
    const std::string expected = "2026-12-31\t1\tpresent\n"
                                 "2026-12-30\t4\tpresent\tolder\thidden then, gone now\n";
    // With none running, from the folder.
    const CommandResult offline = Command({"--list-snapshots"});
    EXPECT_TRUE(offline.Succeeded()) << offline.err;
    EXPECT_EQ(offline.out, expected);

    NorvaleProcess& norvale = StartNorvaleInTray();
    const std::vector<WindowInfo> notes = desktop.WaitForNotes(norvale.Pid(), 2);
    ASSERT_EQ(notes.size(), 2u);
    ASSERT_TRUE(
        WaitUntil([&] { return Command({"--list"}).out.find("present") != std::string::npos; }));
    EXPECT_EQ(Command({"--list-snapshots"}).out, expected);

    // Under Hide All a restore that brings nothing leaves it on; one that brings notes shows them.
    ASSERT_TRUE(Command({"--hide-all"}).Succeeded());
    ASSERT_TRUE(WaitUntil([&] { return desktop.NoteWindows(norvale.Pid()).empty(); }));
    // Exit code 1 stands for a date in the right form without a usable snapshot, 2 for a wrong
    // argument. "2026-12-32" has the right form though no month has that day, so it gets 1.
    const struct
    {
        std::vector<std::string> arguments;
        int exit;
        std::string says;
    } wrong[] = {
        {{"--restore-snapshot", "2026-12-32"}, 1, "there is no snapshot of 2026-12-32"},
        {{"--restore-snapshot", "2026-12-29"}, 1, "is damaged"},
        {{"--restore-snapshot", "yesterday"}, 2, "takes a date as YYYY-MM-DD"},
        {{"--restore-snapshot"}, 2, "takes the date of one snapshot"},
    };
    for (const auto& c : wrong)
    {
        const CommandResult result = Command(c.arguments);
        EXPECT_EQ(result.exit.code, c.exit) << c.says;
        EXPECT_NE(result.err.find(c.says), std::string::npos) << result.err;
    }

    EXPECT_EQ(Command({"--list"}).out.find("shown"), std::string::npos) << "Hide All stays on";
    const CommandResult restored = Command({"--restore-snapshot", "2026-12-30"});
    EXPECT_TRUE(restored.Succeeded()) << restored.err;
    // Of the snapshot's four notes "present" is there already; the other three join the two notes
    // shown, which makes five.
    EXPECT_EQ(restored.out, "3 notes came back from the snapshot of 2026-12-30.\n");
    const std::vector<WindowInfo> shown = desktop.WaitForNotes(norvale.Pid(), 5);
    ASSERT_EQ(shown.size(), 5u) << "the hidden one shows too";
    // Only "new" may stand at 100,100, since "older" had to step aside.
    EXPECT_EQ(std::count_if(shown.begin(), shown.end(),
                            [](const WindowInfo& note) { return note.x == 100 && note.y == 100; }),
              1);
    std::optional<DataFileContent> now;
    ASSERT_TRUE(WaitUntil(
        [&]
        {
            now = dataFile.Parse();
            return now && now->notes.size() == 5;
        }));
    EXPECT_EQ(SortedTexts(now),
              (std::vector<std::string>{"", "hidden then, gone now", "new", "older", "present"}));
    EXPECT_TRUE(WaitUntil([&] { return dataFile.Parse() && dataFile.Parse()->hideAll == "0"; }))
        << "Hide All is off in the file too";
    // The older version stands beside the note in its place, in the notes' order too.
    ASSERT_EQ(now->notes[1].text, "new");
    // "older" goes in right behind the note whose place it had, not at the end of the list.
    EXPECT_EQ(now->notes[2].text, "older");

    // "older" now stands elsewhere and the hidden note is shown, yet both must be recognised: a
    // changed place or state does not make a note missing.
    const CommandResult again = Command({"--restore-snapshot", "2026-12-30"});
    EXPECT_TRUE(again.Succeeded()) << again.err;
    EXPECT_EQ(again.out, "No note came back from the snapshot of 2026-12-30: each of its notes is "
                         "among the notes now.\n");
    // WaitForNotes would be content with the five notes already there, so a late sixth needs time
    // to appear first.
    Settle(norvale);
    EXPECT_EQ(desktop.WaitForNotes(norvale.Pid(), 5).size(), 5u);
}
} // namespace

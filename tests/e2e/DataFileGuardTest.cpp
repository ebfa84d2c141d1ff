/*
 * Runs the real program on a desktop session and checks that its notes file is neither lost nor
 * shared when locks, permissions or contents get in the way. A test first lays out files and
 * folder modes, then starts one or two runs and drives them through windows, keys and signals. It
 * then compares what is left on disk with bytes taken earlier. The order matters: files are put in
 * place before the start, and the state to compare with is read before the input that may change
 * it. Message texts are looked for on the run's standard error, which tells one refusal or warning
 * from another.
 */
#include "E2eTest.h"

#include <pwd.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>

namespace
{
using namespace std::chrono_literals;
namespace fs = std::filesystem;

// A spot of the bare desktop: a click there takes the focus from the active note.
constexpr int desktopX = 5;
constexpr int desktopY = 5;

DataFileContent OneNote(const std::string& text)
{
    return PlainData({PlainNote("200,150,240,120", text)});
}

// An absent result gives an empty list, so a file that is missing or does not parse shows up as a
// failed comparison with the expected texts and not as a crash.
std::vector<std::string> Texts(const std::optional<DataFileContent>& data)
{
    std::vector<std::string> texts;
    if (data)
        for (const NoteRecord& note : data->notes)
            texts.push_back(note.text);
    return texts;
}

/// The name of the per-user instance lock: the program's name and the login name.
std::string InstanceLockName()
{
    // The effective user counts here. A user without a passwd entry gives a name that ends in the
    // dash.
    const passwd* user = getpwuid(geteuid());
    return std::string("BrightfoldNorvale-") + (user ? user->pw_name : "");
}

/// True when process `pid` has a handler of its own for `signal` (SigCgt in /proc/PID/status).
bool Catches(pid_t pid, int signal)
{
    // For a process that has already ended the file does not open, the loop gets no line and the
    // answer is false. The mask is hexadecimal with signal 1 in its lowest bit: SIGTERM is 15, so
    // the shift is by 14 and the bit tested is 0x4000. The 7 skips "SigCgt:", and stoull skips the
    // blank after it.
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("SigCgt:", 0) == 0)
            return (std::stoull(line.substr(7), nullptr, 16) >> (signal - 1)) & 1;
    return false;
}

// The mask keeps the permission bits and drops the file type, so the result compares directly with
// a number such as 0644. A failed stat gives 0, the same as a file with no permissions at all.
// Links are followed.
mode_t Permissions(const std::string& path)
{
    struct stat info;
    return stat(path.c_str(), &info) == 0 ? (info.st_mode & 07777) : 0;
}

// The fixture adds the two steps that several tests share: setting up a program with its own
// folder, and seeing a refused start through to its end.
class DataFileGuardTest : public E2eTest
{
protected:
    /// A copy of the program in a folder of its own with a data file beside it.
    std::string PortableCopy(const std::string& folder, const std::string& bytes) const
    {
        fs::create_directories(folder);
        const std::string program = folder + "/norvale";
        CopyProgram(program);
        // Empty bytes mean no data file, for a test that puts something of its own at that name.
        if (!bytes.empty())
            DataFile(folder + "/norvale.bin").Write(bytes);
        return program;
    }

    /// Expects `norvale` to refuse: one message box, and its end once the box is answered.
    void ExpectRefusal(NorvaleProcess& norvale, const std::string& said)
    {
        // Filled inside the wait's lambda, so the box that ended the wait is the one answered
        // below. A failed ASSERT here leaves this helper only; the calling test carries on.
        std::vector<WindowInfo> boxes;
        ASSERT_TRUE(
            WaitUntil([&] { return !(boxes = desktop.DialogWindows(norvale.Pid())).empty(); }))
            << "no message; Norvale " << (norvale.IsRunning() ? "runs" : "ended") << "; "
            << norvale.Stderr();
        // The start waits in the box: nothing else can show until it is answered, and the end
        // that follows the answer shows that nothing else was waiting.
        EXPECT_EQ(desktop.DialogWindows(norvale.Pid()).size(), 1u);
        EXPECT_TRUE(desktop.NoteWindows(norvale.Pid()).empty());
        EXPECT_FALSE(TrayOf(norvale).Icon().has_value());
        EXPECT_NE(norvale.Stderr().find(said), std::string::npos) << norvale.Stderr();
        Screenshot("refusal");
        // The box needs the focus first, as the key press goes to whichever window has it.
        ASSERT_TRUE(desktop.Activate(boxes[0].id));
        desktop.PressKeys({"Return"});
        // Any end within the time counts; the exit status is left open.
        EXPECT_TRUE(norvale.WaitForExit(10s).has_value());
    }
};

TEST_F(DataFileGuardTest, ASecondRunOnTheSameDataFileIsRefusedWhereverItsLockWouldGo)
{
    // One way to keep two runs from meeting at the usual lock. The options are built by a function
    // because the two runs may need different environments, and because some setups have to
    // prepare the disk first.
    struct Setup
    {
        const char* name;
        /// The program and the environment of the first and of the second run.
        std::function<NorvaleOptions(int run)> options;
        // The file both runs would use; the first run's text is looked for here at the end.
        std::string dataPath;
    };
    const std::string portable = session.Root() + "/portable";
    const std::string program = PortableCopy(portable, FormatDataFile(OneNote("shared")));
    const std::string otherRuntime = session.Root() + "/other-login-runtime";
    fs::create_directory(otherRuntime);
    // A runtime folder is meant to be open to its owner alone, so the mode is set outright and
    // does not depend on the umask.
    fs::permissions(otherRuntime, fs::perms::owner_all);
    const Setup setups[] = {
        // The lock falls back to the per-user data folder, where the second run finds it.
        {"no runtime folder",
         [](int)
         {
             NorvaleOptions options;
             options.extraEnv["XDG_RUNTIME_DIR"] = "/nonexistent/runtime";
             return options;
         },
         dataFile.Path()},
        {"a folder where the lock file goes",
         [this](int)
         {
             // A folder cannot be opened for writing as a file, so no lock file can be made at
             // this name. The call comes once for each run, and the second finds the folder there,
             // which is no error. Nothing in the test removes it, so it is still in place for the
             // setup after this one.
             fs::create_directories(session.RuntimeDir() + "/" + InstanceLockName());
             return NorvaleOptions{};
         },
         dataFile.Path()},
        // Two logins of the same user with runtime folders of their own share one file beside
        // the program.
        {"two logins with the file beside the program",
         [&](int run)
         {
             NorvaleOptions options;
             options.executable = program;
             if (run == 2)
                 options.extraEnv["XDG_RUNTIME_DIR"] = otherRuntime;
             return options;
         },
         portable + "/norvale.bin"},
    };
    // Serves the setups on the per-user file; the copy beside the program got its content from
    // PortableCopy.
    dataFile.Write(FormatDataFile(OneNote("shared")));
    for (const Setup& setup : setups)
    {
        SCOPED_TRACE(setup.name);
        NorvaleProcess& first = StartNorvaleInTray(setup.options(1));
        const std::vector<WindowInfo> notes = desktop.WaitForNotes(first.Pid(), 1);
        ASSERT_EQ(notes.size(), 1u) << first.Stderr();
        EXPECT_TRUE(desktop.DialogWindows(first.Pid()).empty()) << first.Stderr();

        // Started without waiting for a tray icon, because a refused run must not show one.
        NorvaleProcess& second = StartNorvale(setup.options(2));
        ExpectRefusal(second, "already running");

        // The first run owns the file alone: what it saves at its end stays.
        TypeIntoNote(notes[0], " by the first");
        // The text typed just before has not been waited for on disk, so the save at termination
        // has to bring it there. Exit status 0 also shows that the signal was handled and did not
        // kill the run.
        first.Signal(SIGTERM);
        ASSERT_EQ(first.WaitForExit(10s), ExitedWith(0)) << first.Stderr();
        EXPECT_EQ(Texts(DataFile(setup.dataPath).Parse()),
                  std::vector<std::string>{"shared by the first"});
        // The next setup may use the same file. Without this reset it would begin with "shared by
        // the first" and end with "shared by the first by the first".
        DataFile(setup.dataPath).Write(FormatDataFile(OneNote("shared")));
    }
}

TEST_F(DataFileGuardTest, TheRunsLockLeavesNothingInTheDataFolderAndCannotBeRemoved)
{
    dataFile.Write(FormatDataFile(OneNote("shared")));
    NorvaleProcess& first = StartNorvaleInTray();
    const std::vector<WindowInfo> notes = desktop.WaitForNotes(first.Pid(), 1);
    ASSERT_EQ(notes.size(), 1u) << first.Stderr();
    // Read before typing, so that a quick save cannot slip in ahead of the state it is compared
    // with.
    const std::optional<std::string> before = dataFile.Read();
    TypeIntoNote(notes[0], " one");
    // Taking the focus from the note brings on a save while the run goes on, so the folder is
    // listed with the lock still held.
    desktop.Click(desktopX, desktopY);
    ASSERT_TRUE(dataFile.WaitForChange(before));

    // A sync engine passes on whatever lies in the folder: only the notes and their backup.
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(fs::path(dataFile.Path()).parent_path()))
        names.push_back(entry.path().filename().string());
    // A directory iterator gives entries in no set order.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"norvale.bin", "norvale.bin.bak"}));

    // With the instance lock gone, the data folder's own lock still keeps a second run out.
    fs::remove(session.RuntimeDir() + "/" + InstanceLockName());
    // The first run is still alive here, and the checks after it show that neither the lost lock
    // file nor the refused run kept it from saving.
    ExpectRefusal(StartNorvale(), "already running");
    first.Signal(SIGTERM);
    ASSERT_EQ(first.WaitForExit(10s), ExitedWith(0)) << first.Stderr();
    EXPECT_EQ(Texts(dataFile.Parse()), std::vector<std::string>{"shared one"});
}

TEST_F(DataFileGuardTest, WithoutALockItSaysSoAndEndsWithoutTouchingTheFile)
{
    const std::string bytes = FormatDataFile(OneNote("untouched"));
    dataFile.Write(bytes);
    // Folders where the instance lock goes, in both places it may.
    fs::create_directories(session.RuntimeDir() + "/" + InstanceLockName());
    // Blocks the fallback as well as the first choice. With only one of the two blocked the
    // program would still find a place for its lock and start.
    fs::create_directories(session.DataHome() + "/BrightfoldNorvale/" + InstanceLockName());
    // Taken after the write and before the start: a rewrite with the same bytes would pass the
    // content check but change this time.
    const fs::file_time_type written = fs::last_write_time(dataFile.Path());

    ExpectRefusal(StartNorvale(), "runs only once");

    EXPECT_EQ(dataFile.Read(), bytes);
    EXPECT_EQ(fs::last_write_time(dataFile.Path()), written);
    EXPECT_FALSE(fs::exists(dataFile.Path() + ".bak"));
}

TEST_F(DataFileGuardTest, AFileBesideTheProgramIsUsedOnlyWhenItIsTheUsersOwnPlainFile)
{
    // The extra level lets a case open the parent to others while the program's own folder stays
    // closed.
    const std::string share = session.Root() + "/share";
    const std::string folder = share + "/portable";
    const std::string own = session.Home() + "/own.bin";
    const std::string ownBytes = FormatDataFile(OneNote("a file of the user's own"));
    // One unsuitable thing beside the program. `put` runs before the start, `reason` is the part
    // of the message that must name the cause, and an empty `meanwhile` means nothing happens
    // during the run.
    struct Plant
    {
        const char* name;
        std::function<void()> put;
        const char* reason;
        /// What another user does once Norvale runs.
        std::function<void()> meanwhile;
    };
    const Plant plants[] = {
        {"a link to a file of the user's",
         [&] { fs::create_symlink(own, folder + "/norvale.bin"); },
         "symbolic link",
         {}},
        {"a file of another user's",
         [&]
         {
             DataFile(folder + "/norvale.bin").Write(FormatDataFile(OneNote("theirs")));
             // Giving a file away needs root's rights, so this case can only be set up by a
             // privileged test run.
             ASSERT_EQ(chown((folder + "/norvale.bin").c_str(), 65534, 65534), 0);
         },
         "another user",
         {}},
        {"a folder others may write",
         [&]
         {
             DataFile(folder + "/norvale.bin").Write(FormatDataFile(OneNote("planted")));
             fs::permissions(folder, fs::perms::all);
         },
         "other users",
         {}},
        // Another user renames the program's folder away and puts one with a link in its place.
        {"a folder above that others may write",
         [&]
         {
             DataFile(folder + "/norvale.bin").Write(FormatDataFile(OneNote("planted")));
             fs::permissions(share, fs::perms::all);
             // The other user has to pass through the session's root to reach the folder below it.
             // Search permission is enough for that, and adding it leaves the other bits alone.
             fs::permissions(session.Root(), fs::perms::others_exec, fs::perm_options::add);
         },
         "above it",
         [&]
         {
             // Renaming a folder takes write permission on its parent, which `share` now grants.
             // Afterwards the old path leads through the link to own.bin, so a save by that path
             // would hit the user's file.
             const std::string swap = "mv " + folder + " " + share + "/gone && mkdir " + folder +
                                      " && ln -s " + own + " " + folder + "/norvale.bin";
             // The groups are cleared too, so that access comes from the bits for others and not
             // from a group the test belongs to.
             ASSERT_TRUE(session
                             .Run({"setpriv", "--reuid=65534", "--regid=65534", "--clear-groups",
                                   "sh", "-c", swap})
                             .Succeeded());
         }},
    };
    for (const Plant& plant : plants)
    {
        SCOPED_TRACE(plant.name);
        // Earlier cases leave foreign files and open modes behind. Removal takes a link itself and
        // not its target, so own.bin outlives it.
        fs::remove_all(share);
        fs::create_directories(share);
        // Mode 0755, set outright so that a loose umask cannot open the folder and bring up a
        // different reason than the case is about.
        fs::permissions(share, fs::perms::owner_all | fs::perms::group_read |
                                   fs::perms::group_exec | fs::perms::others_read |
                                   fs::perms::others_exec);
        const std::string program = PortableCopy(folder, "");
        plant.put();
        DataFile(own).Write(ownBytes);
        fs::permissions(own, fs::perms::owner_read | fs::perms::owner_write |
                                 fs::perms::group_read | fs::perms::others_read);
        dataFile.Write(FormatDataFile(OneNote("per user")));
        // Read once everything is in place, since in the first case this name leads to own.bin,
        // which has only just been written.
        const std::optional<std::string> planted = DataFile(folder + "/norvale.bin").Read();

        NorvaleOptions options;
        options.executable = program;
        NorvaleProcess& norvale = StartNorvaleInTray(options);
        const std::vector<WindowInfo> notes = desktop.WaitForNotes(norvale.Pid(), 1);
        ASSERT_EQ(notes.size(), 1u);
        EXPECT_NE(norvale.Stderr().find(plant.reason), std::string::npos) << norvale.Stderr();
        // Waits until the program has made its choice at the start, so the swap hits a run that
        // already refused the file.
        if (plant.meanwhile)
            plant.meanwhile();

        const std::optional<std::string> before = dataFile.Read();
        TypeIntoNote(notes[0], " and saved");
        desktop.Click(desktopX, desktopY);
        ASSERT_TRUE(dataFile.WaitForChange(before)) << "the per-user file is the one in use";
        EXPECT_EQ(Texts(dataFile.Parse()), std::vector<std::string>{"per user and saved"});
        norvale.Signal(SIGTERM);
        EXPECT_EQ(norvale.WaitForExit(10s), ExitedWith(0));

        // After a swap the name leads to own.bin, so its bytes would no longer be the planted
        // ones. The checks on own.bin below cover that case.
        if (!plant.meanwhile)
        {
            EXPECT_EQ(DataFile(folder + "/norvale.bin").Read(), planted);
        }
        EXPECT_EQ(DataFile(own).Read(), ownBytes);
        EXPECT_EQ(Permissions(own), 0644u);
    }
}

TEST_F(DataFileGuardTest, AFileBesideTheProgramIsNotSavedWhileAFolderAboveIsOpenToOthers)
{
    const std::string share = session.Root() + "/share";
    fs::create_directories(share);
    const DataFile portable(share + "/portable/norvale.bin");
    NorvaleOptions options;
    options.executable = PortableCopy(share + "/portable", FormatDataFile(OneNote("beside")));
    NorvaleProcess& norvale = StartNorvaleInTray(options);
    const std::vector<WindowInfo> notes = desktop.WaitForNotes(norvale.Pid(), 1);
    ASSERT_EQ(notes.size(), 1u) << norvale.Stderr();

    // Opened only after the note has loaded: the start accepts the file, and it is the save that
    // has to notice the change.
    fs::permissions(share, fs::perms::all);
    const std::optional<std::string> before = portable.Read();
    TypeIntoNote(notes[0], " typed");
    desktop.Click(desktopX, desktopY);
    EXPECT_TRUE(WaitUntil([&] { return norvale.Stderr().find("above it") != std::string::npos; }))
        << norvale.Stderr();
    // Looked up without a wait of its own, so it relies on this text being out by the time "above
    // it" is.
    EXPECT_NE(norvale.Stderr().find("could not save"), std::string::npos) << norvale.Stderr();
    EXPECT_EQ(portable.Read(), before);

    // Closed again, the next save goes through.
    fs::permissions(share, fs::perms::group_write | fs::perms::others_write,
                    fs::perm_options::remove);
    // The typed text lived only in the run's memory after the refused save, and termination is
    // what makes it try again.
    norvale.Signal(SIGTERM);
    ASSERT_EQ(norvale.WaitForExit(10s), ExitedWith(0)) << norvale.Stderr();
    EXPECT_EQ(Texts(portable.Parse()), std::vector<std::string>{"beside typed"});
}

TEST_F(DataFileGuardTest, AFileTheUserCannotReadIsLeftAsItIsAndTheRunSavesBesideIt)
{
    const std::string bytes = FormatDataFile(OneNote("kept"));
    dataFile.Write(bytes);
    fs::permissions(dataFile.Path(), fs::perms::none);
    NorvaleOptions options;
    // Root reads any file: the run gets a root without the capabilities that allow it.
    if (geteuid() == 0)
    {
        options.launcher = session.Root() + "/without-override";
        // The bounding set caps what root gains at an exec, so the program cannot get the dropped
        // capabilities back. The script's own exec keeps the process ID, so signals sent to it
        // reach the program and not a shell. The stream is a temporary and closes at the end of
        // the statement, before the script is run.
        std::ofstream(options.launcher)
            << "#!/bin/sh\nexec setpriv --bounding-set=-dac_override,-dac_read_search "
               "\"$@\"\n";
        fs::permissions(options.launcher, fs::perms::owner_all);
    }
    NorvaleProcess& norvale = StartNorvaleInTray(options);
    std::vector<WindowInfo> boxes;
    ASSERT_TRUE(WaitUntil([&] { return !(boxes = desktop.DialogWindows(norvale.Pid())).empty(); }))
        << norvale.Stderr();
    EXPECT_NE(norvale.Stderr().find("cannot read your notes file"), std::string::npos)
        << norvale.Stderr();
    Screenshot("unreadable-file");
    ASSERT_TRUE(desktop.Activate(boxes[0].id));
    desktop.PressKeys({"Return"});
    ASSERT_TRUE(WaitUntil([&] { return desktop.IsGone(boxes[0].id); }));
    // Checked once the box is gone, when notes held back by it would have had their chance to
    // appear.
    EXPECT_TRUE(desktop.NoteWindows(norvale.Pid()).empty());

    TrayOf(norvale).Choose(TrayMenuItem::NewSticky);
    const std::vector<WindowInfo> notes = desktop.WaitForNotes(norvale.Pid(), 1);
    ASSERT_EQ(notes.size(), 1u);
    TypeIntoNote(notes[0], "made now");
    norvale.Signal(SIGTERM);
    ASSERT_EQ(norvale.WaitForExit(10s), ExitedWith(0)) << norvale.Stderr();

    // An ordinary user needs the read permission back to compare the bytes. It is given only after
    // the run has ended, so the run itself never had it.
    fs::permissions(dataFile.Path(), fs::perms::owner_read);
    EXPECT_EQ(dataFile.Read(), bytes);
    EXPECT_FALSE(fs::exists(dataFile.Path() + ".bak"));
    std::vector<std::string> madeNow;
    // The rest of the name is not known here, so the file is found by its beginning. With no such
    // file the list stays empty and the comparison fails.
    for (const auto& entry : fs::directory_iterator(fs::path(dataFile.Path()).parent_path()))
        if (entry.path().filename().string().rfind("norvale.bin.new-", 0) == 0)
            madeNow = Texts(DataFile(entry.path().string()).Parse());
    EXPECT_EQ(madeNow, std::vector<std::string>{"made now"});
}

TEST_F(DataFileGuardTest, ADamagedFileShowsWhatReadsAndIsKeptWholeBesideTheGoodBackup)
{
    DataFileContent data =
        PlainData({PlainNote("100,100,200,100", "first"), PlainNote("350,100,200,100", "second"),
                   PlainNote("600,100,200,100", "third")});
    const std::string backup = FormatDataFile(data);
    // Three numbers instead of four make the second note unreadable. The backup was formatted
    // before this change and holds all three notes intact.
    data.notes[1].geometry = "350,100,200";
    const std::string damaged = FormatDataFile(data);
    dataFile.Write(damaged);
    DataFile(dataFile.Path() + ".bak").Write(backup);

    NorvaleProcess& norvale = StartNorvaleInTray();
    std::vector<WindowInfo> boxes;
    ASSERT_TRUE(WaitUntil([&] { return !(boxes = desktop.DialogWindows(norvale.Pid())).empty(); }))
        << norvale.Stderr();
    // One note and not two: reading ends at the damaged second note, so the intact third does not
    // count either.
    EXPECT_NE(norvale.Stderr().find("could read 1 note of it"), std::string::npos)
        << norvale.Stderr();
    ASSERT_TRUE(desktop.Activate(boxes[0].id));
    desktop.PressKeys({"Return"});
    ASSERT_TRUE(WaitUntil([&] { return desktop.IsGone(boxes[0].id); }));
    const std::vector<WindowInfo> notes = desktop.WaitForNotes(norvale.Pid(), 1);
    ASSERT_EQ(notes.size(), 1u);
    TypeIntoNote(notes[0], " typed");
    norvale.Signal(SIGTERM);
    ASSERT_EQ(norvale.WaitForExit(10s), ExitedWith(0)) << norvale.Stderr();

    EXPECT_EQ(Texts(dataFile.Parse()), std::vector<std::string>{"first typed"});
    // The save must not push the damaged content into the backup, which is the one complete copy
    // of the three notes.
    EXPECT_EQ(DataFile(dataFile.Path() + ".bak").Read(), backup);
    // Stays without a value if no kept copy turns up, which then differs from the damaged bytes.
    std::optional<std::string> kept;
    for (const auto& entry : fs::directory_iterator(fs::path(dataFile.Path()).parent_path()))
        if (entry.path().filename().string().rfind("norvale.bin.damaged-", 0) == 0)
            kept = DataFile(entry.path().string()).Read();
    EXPECT_EQ(kept, damaged);
}

TEST_F(DataFileGuardTest, ATerminationDuringALongStartEndsItAndLeavesTheFileAsItWas)
{
    // Hundreds of notes take seconds to build.
    DataFileContent data = OneNote("first");
    for (int i = 1; i < 400; ++i)
    {
        NoteRecord note = data.notes[0];
        // Spreads the notes over 40 places, x from 20 to 995 and y from 20 to 590. For i = 45 both
        // remainders are 5, which gives "145,170,200,100".
        note.geometry =
            std::to_string(20 + i % 40 * 25) + "," + std::to_string(20 + i % 20 * 30) + ",200,100";
        note.text = "note " + std::to_string(i);
        data.notes.push_back(note);
    }
    const std::string bytes = FormatDataFile(data);
    dataFile.Write(bytes);

    // Does not wait for the tray, as the signal has to arrive while the start is still going on.
    // Sent before a handler is in place, it would kill the process and the exit status would not
    // be 0, hence the wait for the handler with its short polling step.
    NorvaleProcess& norvale = StartNorvale();
    // The start notes termination signals from before it loads the file until the toolkit takes
    // them over once all is built.
    ASSERT_TRUE(WaitUntil([&] { return Catches(norvale.Pid(), SIGTERM); }, 30s, 5ms));
    norvale.Signal(SIGTERM);

    EXPECT_EQ(norvale.WaitForExit(10s), ExitedWith(0)) << norvale.Stderr();
    // A save from a half-built set of notes would drop those not loaded yet, so the bytes must be
    // the same to the last one.
    EXPECT_EQ(dataFile.Read(), bytes);
    EXPECT_FALSE(fs::exists(dataFile.Path() + ".bak")) << "the file was rewritten";
}
} // namespace

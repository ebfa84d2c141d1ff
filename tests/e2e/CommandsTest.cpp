/*
 * Checks Norvale's remote control: D-Bus calls made directly on a session bus, and the command
 * line options that send such calls or start the program to carry them out. Each test runs once
 * under each of two window managers, as focus and stacking depend on them. The fixture starts
 * window manager, tray host and bus in that order and opens its own connection, over which Call
 * sends a method and returns reply or error as text. Tests wait until a harmless ListNotes
 * succeeds before they rely on the program answering, then compare replies, windows and the saved
 * file.
 */
#include "ClipboardOwner.h"
#include "E2eTest.h"

#include <gio/gio.h>

#include <signal.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>

#include <string>
#include <vector>

namespace
{
using namespace std::chrono_literals;

/// Norvale with the user's session bus, called on it as a script or a desktop shortcut calls,
/// under each window manager named.
class CommandsTest : public E2eTest, public ::testing::WithParamInterface<std::string>
{
protected:
    // Keeps both from starting by default, because SetUp starts the window manager named by the
    // test's parameter and the tray host after it.
    CommandsTest()
    {
        windowManagerAtStart = false;
        trayHostAtStart = false;
    }

    void SetUp() override
    {
        E2eTest::SetUp();
        session.StartWindowManager(GetParam());
        session.StartTrayHost();
        // The bus must run before the next statement, which takes its address from the session's
        // environment; at() would throw if it were not there.
        session.StartSessionBus();
        g_autoptr(GError) error = nullptr;
        // A connection of the test's own, made from the session's address instead of the
        // process-wide shared one, so that each test talks to its own bus. The two flags make it
        // log in as a client and register with the bus, which calls by name need.
        bus = g_dbus_connection_new_for_address_sync(
            session.Env().at("DBUS_SESSION_BUS_ADDRESS").c_str(),
            static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                              G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
            nullptr, nullptr, &error);
        // The error is set exactly when no connection came back. The message is evaluated only on
        // failure, so the null error of a success is never touched.
        ASSERT_NE(bus, nullptr) << error->message;
    }

    void TearDown() override
    {
        // TearDown runs also when SetUp failed half-way, and the connection may then never have
        // been made.
        if (bus != nullptr)
            g_object_unref(bus);
        E2eTest::TearDown();
    }

    /// Starts Norvale and waits until it takes calls.
    NorvaleProcess& StartTakingCalls()
    {
        NorvaleProcess& norvale = StartNorvaleInTray();
        // The icon can show before the program answers on the bus, so this asks until a call
        // succeeds. ListNotes serves as the probe because it changes nothing. It is an EXPECT
        // since ASSERT cannot be used in a function that returns a value.
        EXPECT_TRUE(WaitUntil([&] { return Call("ListNotes").error.empty(); })) << norvale.Stderr();
        return norvale;
    }

    struct Answer
    {
        /// The reply as GVariant prints it.
        std::string reply;
        /// The error's message; empty when the call succeeded.
        std::string error;
    };

    /// Calls `method` with `arguments` (floating, or none) and waits for the answer.
    Answer Call(const char* method, GVariant* arguments = nullptr) const
    {
        g_autoptr(GError) error = nullptr;
        // Blocks for at most 10000 ms. The call takes over floating arguments, so a GVariant made
        // for one call must not be used for another. No reply type is demanded, so whatever comes
        // back can be compared as text.
        g_autoptr(GVariant) reply = g_dbus_connection_call_sync(
            bus, "app.norvale.Norvale", "/app/norvale/Norvale", "app.norvale.Norvale", method,
            arguments, nullptr, G_DBUS_CALL_FLAGS_NONE, 10000, nullptr, &error);
        if (reply == nullptr)
            return {std::string(), error->message};
        // FALSE leaves out type annotations, so a number prints as 1 and not as uint32 1.
        g_autofree char* printed = g_variant_print(reply, FALSE);
        return {printed, std::string()};
    }

    // Null until SetUp has connected; every test call goes through it.
    GDBusConnection* bus = nullptr;
};

// The prefix is empty, and each test's name ends in the window manager's name, so a failure shows
// under which of them it came.
INSTANTIATE_TEST_SUITE_P(, CommandsTest, ::testing::Values("openbox", "xfwm4"),
                         [](const auto& manager) { return manager.param; });

TEST_P(CommandsTest, CallsOnTheSessionBusMakeListShowHideAndEnd)
{
    NorvaleProcess& norvale = StartTakingCalls();
    EXPECT_EQ(Call("NewNote", g_variant_new("(s)", "from a script")).error, "");
    ASSERT_EQ(desktop.WaitForNotes(norvale.Pid(), 1).size(), 1u);
    // Made with an empty text, which is the case that takes the keyboard for typing; the first
    // note already had its text.
    EXPECT_EQ(Call("NewNote", g_variant_new("(s)", "")).error, "");
    const std::vector<WindowInfo> notes = desktop.WaitForNotes(norvale.Pid(), 2);
    ASSERT_EQ(notes.size(), 2u);
    EXPECT_TRUE(WaitUntil([&] { return desktop.ActiveWindow() == notes[1].id; }))
        << "an empty new note takes the keyboard";
    // Each entry gives number, whether it shows, colour and text. The comma before the last
    // bracket is how GVariant prints a tuple with a single member, here the list.
    EXPECT_EQ(Call("ListNotes").reply,
              "([(1, true, '#ffffc0', 'from a script'), (2, true, '#ffffc0', '')],)");

    // The argument is an unsigned number that counts from 1. Hiding changes only the second field
    // of the entry below; the note keeps its number, so the same 1 shows it again.
    EXPECT_EQ(Call("HideNote", g_variant_new("(u)", 1u)).error, "");
    ASSERT_TRUE(WaitUntil([&] { return desktop.NoteWindows(norvale.Pid()).size() == 1; }));
    EXPECT_EQ(Call("ListNotes").reply,
              "([(1, false, '#ffffc0', 'from a script'), (2, true, '#ffffc0', '')],)");
    EXPECT_EQ(Call("ShowNote", g_variant_new("(u)", 1u)).error, "");
    ASSERT_TRUE(WaitUntil([&] { return desktop.NoteWindows(norvale.Pid()).size() == 2; }));

    EXPECT_EQ(Call("SetHideAll", g_variant_new("(b)", TRUE)).error, "");
    EXPECT_TRUE(WaitUntil([&] { return desktop.NoteWindows(norvale.Pid()).empty(); }));
    // The tray menu has to follow a change that came over the bus.
    EXPECT_TRUE(TrayOf(norvale).IsChecked(TrayMenuItem::HideAll));
    EXPECT_EQ(Call("ToggleHideAll").error, "");
    EXPECT_EQ(desktop.WaitForNotes(norvale.Pid(), 2).size(), 2u);

    // The clipboard's plain text, as a paste into a note takes it.
    {
        // X keeps no copy of the clipboard: the owner hands out the text on request. It therefore
        // has to live until the pasted note has appeared, which the enclosing block sees to.
        const ClipboardOwner clipboard(session, "pasted", "<b>pasted</b>");
        EXPECT_EQ(Call("Paste").error, "");
        EXPECT_EQ(desktop.WaitForNotes(norvale.Pid(), 3).size(), 3u);
    }
    EXPECT_EQ(Call("Find", g_variant_new("(s)", "script")).error, "");
    EXPECT_TRUE(WaitUntil([&] { return desktop.FindWindowByTitle("All Notes").has_value(); }));

    EXPECT_EQ(Call("Quit").error, "");
    EXPECT_EQ(norvale.WaitForExit(10s), ExitedWith(0)) << norvale.Stderr();
    // Compared in sorted order, so the order of the notes in the file does not matter. The empty
    // note is saved as well.
    EXPECT_EQ(SortedTexts(dataFile.Parse()),
              (std::vector<std::string>{"", "from a script", "pasted"}));
}

TEST_P(CommandsTest, AWrongCallGetsAnErrorSayingWhyAndChangesNothing)
{
    dataFile.Write(FormatDataFile(PlainData({PlainNote("100,100,250,150", "kept")})));
    NorvaleProcess& norvale = StartTakingCalls();
    ASSERT_EQ(desktop.WaitForNotes(norvale.Pid(), 1).size(), 1u);
    const std::optional<std::string> before = dataFile.Read();
    // One byte more than the limit: 1048577 against 1048576.
    const std::string tooLong(1024 * 1024 + 1, 'x');
    // One wrong call and a part of the message it must get. The arguments are floating and used up
    // by the call, so each row serves exactly once.
    const struct
    {
        const char* what;
        const char* method;
        GVariant* arguments;
        const char* said;
    } calls[] = {
        {"a number for a text", "NewNote", g_variant_new("(i)", 5), "Type of message"},
        {"two texts", "NewNote", g_variant_new("(ss)", "a", "b"), "Type of message"},
        {"no text", "NewNote", nullptr, "Type of message"},
        {"a text over a megabyte", "NewNote", g_variant_new("(s)", tooLong.c_str()),
         "a note holds at most 1048576"},
        {"note 0", "HideNote", g_variant_new("(u)", 0u), "numbered from 1 to 1"},
        {"a note past the last", "ShowNote", g_variant_new("(u)", 2u), "There is no note 2"},
        {"a text for a number", "ShowNote", g_variant_new("(s)", "1"), "Type of message"},
        {"a deleted note there is none of", "RestoreDeleted", g_variant_new("(u)", 0xffffffffu),
         "There is no deleted note 4294967295"},
        {"a method there is none of", "Delete", g_variant_new("(u)", 1u), "Delete"},
    };
    for (const auto& call : calls)
    {
        SCOPED_TRACE(call.what);
        const Answer answer = Call(call.method, call.arguments);
        // Only a part is compared, as some of these messages carry further words. An unexpected
        // success has an empty error and fails here too.
        EXPECT_NE(answer.error.find(call.said), std::string::npos) << answer.error;
    }
    // Alive, with its note as it was, and the file untouched.
    EXPECT_EQ(Call("ListNotes").reply, "([(1, true, '#ffffc0', 'kept')],)");
    Settle(norvale);
    EXPECT_EQ(desktop.NoteWindows(norvale.Pid()).size(), 1u);
    // Compares the whole content byte for byte, after Settle has given a wrongly triggered save
    // the time to happen.
    EXPECT_EQ(dataFile.Read(), before);
}
} // namespace

namespace
{
/// The norvale program run as a command, through the shell for `input` on its standard input.
CommandResult RunCommand(const XSession& session, const std::string& arguments,
                         const std::string& input = "printf ''")
{
    // The shell runs `input` as a command and pipes its output in; the default prints nothing, so
    // standard input ends at once. The exit status is that of the last command in the pipe,
    // Norvale's. The arguments are split by the shell, so a text with spaces needs its own quotes.
    return session.Run({"sh", "-c", input + " | '" NORVALE_BINARY "' " + arguments});
}
} // namespace

TEST_P(CommandsTest, TheCommandsActOnTheRunningNorvaleOrStartOneToCarryThemOut)
{
    // None runs: nothing to end, and the list is the data file's, which stays as it is.
    const CommandResult quit = RunCommand(session, "--quit");
    // Status 1 stands for a command that could not be carried out, and 2, further down, for one
    // that was written wrongly.
    EXPECT_EQ(quit.exit.code, 1);
    EXPECT_NE(quit.err.find("Norvale is not running"), std::string::npos) << quit.err;
    // Begins with spaces and has a second line, to show that the list prints just the first line
    // and without the leading spaces.
    NoteRecord hidden = PlainNote("100,100,250,150", "  stored\nsecond line");
    hidden.geometry += ",hidden";
    dataFile.Write(FormatDataFile(PlainData({PlainNote("400,100,250,150", "shown one"), hidden})));
    const std::optional<std::string> stored = dataFile.Read();
    const CommandResult listed = RunCommand(session, "--list");
    EXPECT_TRUE(listed.Succeeded()) << listed.err;
    // One line for each note, with tabs between number, state, colour and text, which a script can
    // split.
    EXPECT_EQ(listed.out, "1\tshown\t#ffffc0\tshown one\n2\thidden\t#ffffc0\tstored\n");
    EXPECT_EQ(dataFile.Read(), stored);
    // Emptied again, so that the notes made below count from 1.
    dataFile.Write(FormatDataFile(PlainData({})));
    // The number of the note is left out, which makes this a mistake in usage.
    const CommandResult wrong = RunCommand(session, "--show");
    EXPECT_EQ(wrong.exit.code, 2);
    EXPECT_NE(wrong.err.find("Usage: norvale"), std::string::npos) << wrong.err;

    // The first command starts Norvale, which carries it out and runs on.
    const std::unique_ptr<ChildProcess> started =
        session.Launch({NORVALE_BINARY, "--new-note", "first"}, "norvale");
    ASSERT_EQ(desktop.WaitForNotes(started->Pid(), 1).size(), 1u);
    // A window on the screen does not yet prove that the program takes calls, and the commands
    // below are to find it running.
    ASSERT_TRUE(WaitUntil([&] { return Call("ListNotes").error.empty(); }));

    // From then on a command only sends.
    EXPECT_TRUE(RunCommand(session, "--new-note 'second one'").Succeeded());
    // The dash stands for reading the text from standard input. The shell's printf turns the
    // escaped n into a line break, so the note has two lines.
    EXPECT_TRUE(RunCommand(session, "--new-note -", "printf 'from\\nstandard input'").Succeeded());
    ASSERT_EQ(desktop.WaitForNotes(started->Pid(), 3).size(), 3u);
    const struct
    {
        const char* what;
        std::string input;
        const char* said;
    } refusedTexts[] = {
        {"a megabyte and a byte", "head -c 1048577 /dev/zero | tr '\\\\0' x", "1 MB"},
        {"not UTF-8", "printf 'caf\\351'", "not UTF-8"},
    };
    for (const auto& text : refusedTexts)
    {
        const CommandResult result = RunCommand(session, "--new-note -", text.input);
        EXPECT_EQ(result.exit.code, 1) << text.what;
        EXPECT_NE(result.err.find(text.said), std::string::npos) << result.err;
    }
    const CommandResult list = RunCommand(session, "--list");
    EXPECT_TRUE(list.Succeeded()) << list.err;
    // Still three notes, so the refused texts left nothing behind; of the two-line note only its
    // first line is listed.
    EXPECT_EQ(list.out, "1\tshown\t#ffffc0\tfirst\n2\tshown\t#ffffc0\tsecond one\n"
                        "3\tshown\t#ffffc0\tfrom\n");
    // With three notes the number 4 is the first one out of range.
    const CommandResult outOfRange = RunCommand(session, "--hide 4");
    EXPECT_EQ(outOfRange.exit.code, 1);
    EXPECT_NE(outOfRange.err.find("There is no note 4"), std::string::npos) << outOfRange.err;
    EXPECT_TRUE(RunCommand(session, "--hide 2").Succeeded());
    EXPECT_TRUE(WaitUntil([&] { return desktop.NoteWindows(started->Pid()).size() == 2; }));

    EXPECT_TRUE(RunCommand(session, "--quit").Succeeded());
    EXPECT_EQ(started->WaitForExit(10s), ExitedWith(0));
    // The hidden second note is saved along with the others.
    EXPECT_EQ(SortedTexts(dataFile.Parse()),
              (std::vector<std::string>{"first", "from\nstandard input", "second one"}));
}

TEST_P(CommandsTest, TwentyNewNoteCommandsAtOnceMakeTwentyNotesAndOneNorvale)
{
    // The first round starts with no Norvale, so twenty processes compete to become the one that
    // stays. The second round meets the winner of the first, which is left running on purpose.
    for (const bool running : {false, true})
    {
        SCOPED_TRACE(running ? "with Norvale running" : "with none running");
        if (running)
        {
            ASSERT_TRUE(WaitUntil([&] { return Call("ListNotes").error.empty(); }));
        }
        // Each command runs in the background and its process number is printed. Their own output
        // is thrown away, so that nothing but the twenty numbers arrives here.
        const CommandResult burst =
            session.Run({"sh", "-c",
                         "for i in $(seq 20); do '" NORVALE_BINARY "' --new-note \"note $i\" "
                         ">/dev/null 2>&1 & echo $!; done"});
        ASSERT_TRUE(burst.Succeeded());
        std::vector<pid_t> pids;
        std::istringstream lines(burst.out);
        for (pid_t pid = 0; lines >> pid;)
            pids.push_back(pid);
        ASSERT_EQ(pids.size(), 20u);
        // The second round adds its 20 notes to the 20 of the first.
        const std::size_t expected = running ? 40 : 20;
        EXPECT_TRUE(WaitUntil(
            [&]
            {
                // Counts notes by line breaks, which works because the list prints one line for
                // each note.
                const CommandResult list = RunCommand(session, "--list");
                return static_cast<std::size_t>(
                           std::count(list.out.begin(), list.out.end(), '\n')) == expected;
            },
            30s));
        // The others only sent their notes and ended: one stays, the Norvale that none of
        // them found running, or none when one ran already.
        const auto alive = [&] {
            // Signal 0 is not delivered; kill only reports whether the process exists. An ended
            // process counts until it has been reaped, so the check below polls.
            return std::count_if(pids.begin(), pids.end(),
                                 [](pid_t pid) { return kill(pid, 0) == 0; });
        };
        // The numbers are those of the current round only. In the second round the running Norvale
        // is not among them, hence 0.
        EXPECT_TRUE(WaitUntil([&] { return alive() == (running ? 0 : 1); }, 20s)) << alive();
    }
    EXPECT_TRUE(RunCommand(session, "--quit").Succeeded());
    std::vector<std::string> texts = SortedTexts(dataFile.Parse());
    // unique removes only neighbours that are equal, so it relies on the texts being sorted.
    texts.erase(std::unique(texts.begin(), texts.end()), texts.end());
    EXPECT_EQ(texts.size(), 20u) << "each text twice, none lost";
    // Both counts are needed: 20 different texts show that none was lost, and 40 records that none
    // was dropped as a duplicate or stored too often.
    EXPECT_EQ(dataFile.Parse()->notes.size(), 40u);
}

TEST_P(CommandsTest, TheDesktopEntrysActionsRunTheirCommands)
{
    // Each action's command as a launcher runs it, with the program found on the path.
    std::map<std::string, std::string> commands;
    std::ifstream entry(NORVALE_DESKTOP_ENTRY);
    std::string group;
    // The group's opening words take 16 characters and the bracket at the end one more: "[Desktop
    // Action find]" has 21, so 4 are taken from position 16, giving "find". Command lines before
    // the first action belong to the main entry and are skipped, as no group is set yet. What
    // follows the program's name is kept as the arguments.
    for (std::string line; std::getline(entry, line);)
        if (line.rfind("[Desktop Action ", 0) == 0)
            group = line.substr(16, line.size() - 17);
        else if (!group.empty() && line.rfind("Exec=norvale", 0) == 0)
            commands[group] = line.substr(std::string("Exec=norvale").size());
    // Also catches an entry whose command does not begin with the plain program name, as such a
    // line is not collected.
    ASSERT_EQ(commands.size(), 3u);
    const auto run = [&](const std::string& action)
    { return RunCommand(session, commands.at(action)); };

    const std::unique_ptr<ChildProcess> started =
        session.Launch({NORVALE_BINARY, "--new-note", "made first"}, "norvale");
    ASSERT_EQ(desktop.WaitForNotes(started->Pid(), 1).size(), 1u);
    ASSERT_TRUE(WaitUntil([&] { return Call("ListNotes").error.empty(); }));
    EXPECT_TRUE(run("new-note").Succeeded());
    const std::vector<WindowInfo> notes = desktop.WaitForNotes(started->Pid(), 2);
    ASSERT_EQ(notes.size(), 2u);
    // The same command twice: the first hides both notes and the second brings them back.
    EXPECT_TRUE(run("toggle-all").Succeeded());
    EXPECT_TRUE(WaitUntil([&] { return desktop.NoteWindows(started->Pid()).empty(); }));
    EXPECT_TRUE(run("toggle-all").Succeeded());
    EXPECT_EQ(desktop.WaitForNotes(started->Pid(), 2).size(), 2u);
    EXPECT_TRUE(run("find").Succeeded());
    EXPECT_TRUE(WaitUntil([&] { return desktop.FindWindowByTitle("All Notes").has_value(); }));
    EXPECT_TRUE(RunCommand(session, "--quit").Succeeded());
    EXPECT_EQ(started->WaitForExit(10s), ExitedWith(0));
}

TEST_P(CommandsTest, ANoteOfAShortcutTakesTheKeyboardFromAnotherProgram)
{
    // The user types in another program's window and presses the shortcut there.
    NorvaleProcess& norvale = StartTakingCalls();
    const std::unique_ptr<ChildProcess> holder =
        session.Launch({NORVALE_E2E_FOCUS_HOLDER, "holds the keyboard"}, "holder");
    std::optional<WindowInfo> held;
    ASSERT_TRUE(WaitUntil(
        [&]
        {
            // The other program must both have its window and be active; a window that merely
            // exists would not have the keyboard to lose.
            held = desktop.FindWindowByTitle("holds the keyboard");
            return held && desktop.ActiveWindow() == held->id;
        }));
    // Window managers may deny the keyboard to a new window while the user is busy in another.
    // Typing here creates just that situation, so the note has to win it against recent input.
    const auto typeInHolder = [&]
    {
        ASSERT_TRUE(WaitUntil([&] { return desktop.Activate(held->id); }));
        desktop.TypeText("typed");
    };
    typeInHolder();

    EXPECT_TRUE(RunCommand(session, "--new-note").Succeeded());
    const std::vector<WindowInfo> notes = desktop.WaitForNotes(norvale.Pid(), 1);
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_TRUE(WaitUntil([&] { return desktop.ActiveWindow() == notes[0].id; }))
        << "the new note has the keyboard";

    // Gives the keyboard back to the other program, so that showing a note that is already there
    // has to take it anew.
    typeInHolder();
    EXPECT_TRUE(RunCommand(session, "--show 1").Succeeded());
    EXPECT_TRUE(WaitUntil([&] { return desktop.ActiveWindow() == notes[0].id; }))
        << "the note shown has the keyboard";
}

TEST_P(CommandsTest, NotesChangedTellsOfChangesMadeHereAndOfThoseFromAnotherMachine)
{
    dataFile.Write(FormatDataFile(PlainData({PlainNote("100,100,250,150", "kept")})));
    NorvaleProcess& norvale = StartTakingCalls();
    // Counted up by the callback through a plain pointer, so it has to exist for as long as the
    // subscription does.
    int told = 0;
    // No sender is named, so the signal is taken from whoever emits it; interface, signal name and
    // path narrow it down. The callback is run by the main context, which means only while the
    // test iterates that context.
    const guint subscription = g_dbus_connection_signal_subscribe(
        bus, nullptr, "app.norvale.Norvale", "NotesChanged", "/app/norvale/Norvale", nullptr,
        G_DBUS_SIGNAL_FLAGS_NONE,
        [](GDBusConnection*, const char*, const char*, const char*, const char*, GVariant*,
           gpointer count) { ++*static_cast<int*>(count); },
        &told, nullptr);
    // Succeeds when at least one signal is counted after its own start. One that arrived during an
    // earlier blocking call is not lost: it waits in the main context until the loop here hands it
    // out.
    const auto heard = [&]
    {
        const int before = told;
        return WaitUntil(
            [&]
            {
                // Handles everything that is pending without blocking, so the surrounding wait
                // keeps control of the time limit.
                while (g_main_context_iteration(nullptr, FALSE))
                {
                }
                return told > before;
            });
    };

    EXPECT_EQ(Call("NewNote", g_variant_new("(s)", "made here")).error, "");
    EXPECT_TRUE(heard()) << "a note made here";
    ASSERT_EQ(desktop.WaitForNotes(norvale.Pid(), 2).size(), 2u);

    // Another machine's version, renamed into place as a sync engine does.
    const std::string incoming = dataFile.Path() + ".incoming";
    DataFile(incoming).Write(FormatDataFile(PlainData(
        {PlainNote("100,100,250,150", "kept"), PlainNote("500,100,250,150", "from afar")})));
    ASSERT_EQ(std::rename(incoming.c_str(), dataFile.Path().c_str()), 0);
    EXPECT_TRUE(heard()) << "a note that came from another machine";
    // Ends the callback's hold on the local counter.
    g_dbus_connection_signal_unsubscribe(bus, subscription);
}

#include "ClipboardOwner.h"
#include "E2eTest.h"

#include <gio/gio.h>

#include <signal.h>

#include <string>
#include <vector>

namespace
{
using namespace std::chrono_literals;

/// Norvale with the user's session bus, called on it as a script or a desktop shortcut calls.
class CommandsTest : public E2eTest
{
protected:
    void SetUp() override
    {
        E2eTest::SetUp();
        session.StartSessionBus();
        g_autoptr(GError) error = nullptr;
        bus = g_dbus_connection_new_for_address_sync(
            session.Env().at("DBUS_SESSION_BUS_ADDRESS").c_str(),
            static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                              G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
            nullptr, nullptr, &error);
        ASSERT_NE(bus, nullptr) << error->message;
    }

    void TearDown() override
    {
        if (bus != nullptr)
            g_object_unref(bus);
        E2eTest::TearDown();
    }

    /// Starts Norvale and waits until it takes calls.
    NorvaleProcess& StartTakingCalls()
    {
        NorvaleProcess& norvale = StartNorvaleInTray();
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
        g_autoptr(GVariant) reply = g_dbus_connection_call_sync(
            bus, "app.norvale.Norvale", "/app/norvale/Norvale", "app.norvale.Norvale", method,
            arguments, nullptr, G_DBUS_CALL_FLAGS_NONE, 10000, nullptr, &error);
        if (reply == nullptr)
            return {std::string(), error->message};
        g_autofree char* printed = g_variant_print(reply, FALSE);
        return {printed, std::string()};
    }

    GDBusConnection* bus = nullptr;
};

TEST_F(CommandsTest, CallsOnTheSessionBusMakeListShowHideAndEnd)
{
    NorvaleProcess& norvale = StartTakingCalls();
    EXPECT_EQ(Call("NewNote", g_variant_new("(s)", "from a script")).error, "");
    ASSERT_EQ(desktop.WaitForNotes(norvale.Pid(), 1).size(), 1u);
    EXPECT_EQ(Call("NewNote", g_variant_new("(s)", "")).error, "");
    const std::vector<WindowInfo> notes = desktop.WaitForNotes(norvale.Pid(), 2);
    ASSERT_EQ(notes.size(), 2u);
    EXPECT_TRUE(WaitUntil([&] { return desktop.ActiveWindow() == notes[1].id; }))
        << "an empty new note takes the keyboard";
    EXPECT_EQ(Call("ListNotes").reply,
              "([(1, true, '#ffffc0', 'from a script'), (2, true, '#ffffc0', '')],)");

    EXPECT_EQ(Call("HideNote", g_variant_new("(u)", 1u)).error, "");
    ASSERT_TRUE(WaitUntil([&] { return desktop.NoteWindows(norvale.Pid()).size() == 1; }));
    EXPECT_EQ(Call("ListNotes").reply,
              "([(1, false, '#ffffc0', 'from a script'), (2, true, '#ffffc0', '')],)");
    EXPECT_EQ(Call("ShowNote", g_variant_new("(u)", 1u)).error, "");
    ASSERT_TRUE(WaitUntil([&] { return desktop.NoteWindows(norvale.Pid()).size() == 2; }));

    EXPECT_EQ(Call("SetHideAll", g_variant_new("(b)", TRUE)).error, "");
    EXPECT_TRUE(WaitUntil([&] { return desktop.NoteWindows(norvale.Pid()).empty(); }));
    EXPECT_TRUE(TrayOf(norvale).IsChecked(TrayMenuItem::HideAll));
    EXPECT_EQ(Call("ToggleHideAll").error, "");
    EXPECT_EQ(desktop.WaitForNotes(norvale.Pid(), 2).size(), 2u);

    // The clipboard's plain text, as a paste into a note takes it.
    {
        const ClipboardOwner clipboard(session, "pasted", "<b>pasted</b>");
        EXPECT_EQ(Call("Paste").error, "");
        EXPECT_EQ(desktop.WaitForNotes(norvale.Pid(), 3).size(), 3u);
    }
    EXPECT_EQ(Call("Find", g_variant_new("(s)", "script")).error, "");
    EXPECT_TRUE(WaitUntil([&] { return desktop.FindWindowByTitle("All Notes").has_value(); }));

    EXPECT_EQ(Call("Quit").error, "");
    EXPECT_EQ(norvale.WaitForExit(10s), ExitedWith(0)) << norvale.Stderr();
    EXPECT_EQ(SortedTexts(dataFile.Parse()),
              (std::vector<std::string>{"", "from a script", "pasted"}));
}

TEST_F(CommandsTest, AWrongCallGetsAnErrorSayingWhyAndChangesNothing)
{
    dataFile.Write(FormatDataFile(PlainData({PlainNote("100,100,250,150", "kept")})));
    NorvaleProcess& norvale = StartTakingCalls();
    ASSERT_EQ(desktop.WaitForNotes(norvale.Pid(), 1).size(), 1u);
    const std::optional<std::string> before = dataFile.Read();
    const std::string tooLong(1024 * 1024 + 1, 'x');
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
        {"a method there is none of", "Delete", g_variant_new("(u)", 1u), "Delete"},
    };
    for (const auto& call : calls)
    {
        SCOPED_TRACE(call.what);
        const Answer answer = Call(call.method, call.arguments);
        EXPECT_NE(answer.error.find(call.said), std::string::npos) << answer.error;
    }
    // Alive, with its note as it was, and the file untouched.
    EXPECT_EQ(Call("ListNotes").reply, "([(1, true, '#ffffc0', 'kept')],)");
    Settle(norvale);
    EXPECT_EQ(desktop.NoteWindows(norvale.Pid()).size(), 1u);
    EXPECT_EQ(dataFile.Read(), before);
}
} // namespace

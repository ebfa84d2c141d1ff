// What a screen reader finds of Norvale, through AT-SPI as Orca reads it: a private
// accessibility bus in the session, Norvale's tree walked and its actions done over it.
#include "E2eTest.h"
#include "NotePopup.h"

#include <atspi/atspi-constants.h>
#include <gio/gio.h>

#include <cstdint>
#include <set>

namespace
{
using namespace std::chrono_literals;

/// An object of the accessible tree: the bus name of its program and its path.
struct Node
{
    std::string owner;
    std::string path;
};

/// One object of the tree as read now.
struct Seen
{
    Node node;
    std::string role;
    std::string name;
    std::set<AtspiStateType> states;
};

/// A client of the accessibility bus that reads AT-SPI's D-Bus interfaces itself, as a screen
/// reader does, with no events to follow (libatspi, following them, deadlocks on a program
/// that changes while it is read).
class Reader
{
public:
    explicit Reader(const std::string& address)
    {
        GError* error = nullptr;
        bus = g_dbus_connection_new_for_address_sync(
            address.c_str(),
            static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                              G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
            nullptr, nullptr, &error);
        if (bus == nullptr)
        {
            const std::string why = error->message;
            g_error_free(error);
            throw std::runtime_error("no accessibility bus: " + why);
        }
    }
    ~Reader() { g_object_unref(bus); }
    Reader(const Reader&) = delete;
    Reader& operator=(const Reader&) = delete;

    /// The application of process `pid` on the bus, once it has come.
    std::optional<Node> Application(pid_t pid) const
    {
        std::optional<Node> found;
        WaitUntil(
            [&]
            {
                for (const Node& app :
                     Children({"org.a11y.atspi.Registry", "/org/a11y/atspi/accessible/root"}))
                    if (ProcessOf(app.owner) == pid)
                        found = app;
                return found.has_value();
            },
            10s);
        return found;
    }

    std::vector<Node> Children(const Node& node) const
    {
        std::vector<Node> children;
        if (GVariant* reply = Call(node, "org.a11y.atspi.Accessible", "GetChildren", nullptr))
        {
            GVariantIter* iter = nullptr;
            g_variant_get(reply, "(a(so))", &iter);
            const char* owner = nullptr;
            const char* path = nullptr;
            while (g_variant_iter_next(iter, "(&s&o)", &owner, &path))
                children.push_back({owner, path});
            g_variant_iter_free(iter);
            g_variant_unref(reply);
        }
        return children;
    }

    Seen Read(const Node& node) const
    {
        Seen seen{node, {}, {}, {}};
        if (GVariant* reply = Call(node, "org.a11y.atspi.Accessible", "GetRoleName", nullptr))
        {
            const char* role = nullptr;
            g_variant_get(reply, "(&s)", &role);
            seen.role = role;
            g_variant_unref(reply);
        }
        if (GVariant* reply = Call(node, "org.freedesktop.DBus.Properties", "Get",
                                   g_variant_new("(ss)", "org.a11y.atspi.Accessible", "Name")))
        {
            GVariant* value = nullptr;
            g_variant_get(reply, "(v)", &value);
            seen.name = g_variant_get_string(value, nullptr);
            g_variant_unref(value);
            g_variant_unref(reply);
        }
        if (GVariant* reply = Call(node, "org.a11y.atspi.Accessible", "GetState", nullptr))
        {
            GVariantIter* iter = nullptr;
            g_variant_get(reply, "(au)", &iter);
            guint32 word = 0;
            for (unsigned base = 0; g_variant_iter_next(iter, "u", &word); base += 32)
                for (unsigned bit = 0; bit < 32; ++bit)
                    if (word & (1u << bit))
                        seen.states.insert(static_cast<AtspiStateType>(base + bit));
            g_variant_iter_free(iter);
            g_variant_unref(reply);
        }
        return seen;
    }

    /// Every object under `node`, depth first.
    std::vector<Seen> Tree(const Node& node) const
    {
        std::vector<Seen> all{Read(node)};
        for (const Node& child : Children(node))
            for (Seen& seen : Tree(child))
                all.push_back(std::move(seen));
        return all;
    }

    /// The objects under `node` of `role`, in the tree's order.
    std::vector<Seen> OfRole(const Node& node, const std::string& role) const
    {
        std::vector<Seen> found;
        for (Seen& seen : Tree(node))
            if (seen.role == role)
                found.push_back(std::move(seen));
        return found;
    }

    /// The top-level window of `app` named `name`, once there is one.
    std::optional<Seen> Frame(const Node& app, const std::string& name) const
    {
        std::optional<Seen> found;
        WaitUntil(
            [&]
            {
                for (const Node& child : Children(app))
                    if (Seen seen = Read(child); seen.name == name)
                        found = seen;
                return found.has_value();
            },
            10s);
        return found;
    }

    /// Does the object's first action ("click") as a screen reader does.
    bool Press(const Seen& control) const
    {
        GVariant* reply =
            Call(control.node, "org.a11y.atspi.Action", "DoAction", g_variant_new("(i)", 0));
        if (reply == nullptr)
            return false;
        gboolean done = FALSE;
        g_variant_get(reply, "(b)", &done);
        g_variant_unref(reply);
        return done != FALSE;
    }

private:
    GVariant* Call(const Node& node, const char* interface, const char* method,
                   GVariant* arguments) const
    {
        return g_dbus_connection_call_sync(bus, node.owner.c_str(), node.path.c_str(), interface,
                                           method, arguments, nullptr, G_DBUS_CALL_FLAGS_NONE, 5000,
                                           nullptr, nullptr);
    }

    pid_t ProcessOf(const std::string& owner) const
    {
        GVariant* reply = g_dbus_connection_call_sync(
            bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
            "GetConnectionUnixProcessID", g_variant_new("(s)", owner.c_str()), nullptr,
            G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, nullptr);
        if (reply == nullptr)
            return -1;
        guint32 pid = 0;
        g_variant_get(reply, "(u)", &pid);
        g_variant_unref(reply);
        return static_cast<pid_t>(pid);
    }

    GDBusConnection* bus = nullptr;
};

std::optional<Seen> Named(const std::vector<Seen>& objects, const std::string& name)
{
    for (const Seen& seen : objects)
        if (seen.name == name)
            return seen;
    return std::nullopt;
}

class AccessibilityTest : public E2eTest
{
protected:
    void SetUp() override
    {
        E2eTest::SetUp();
        reader = std::make_unique<Reader>(session.StartAccessibilityBus());
    }

    std::unique_ptr<Reader> reader;
};

TEST_F(AccessibilityTest, ANoteAndItsPopupNameEveryControlAndTheirActionsWork)
{
    dataFile.Write(
        FormatDataFile(PlainData({PlainNote("300,200,240,140", "Shopping\nmilk, bread")})));
    NorvaleProcess& norvale = StartNorvaleInTray();
    const std::vector<WindowInfo> notes = desktop.WaitForNotes(norvale.Pid(), 1);
    ASSERT_EQ(notes.size(), 1u);
    const std::optional<Node> app = reader->Application(norvale.Pid());
    ASSERT_TRUE(app.has_value()) << "Norvale is not on the accessibility bus";

    // The note: a frame named by its title, its text, its buttons and its grips.
    const std::optional<Seen> note = reader->Frame(*app, "Shopping");
    ASSERT_TRUE(note.has_value());
    EXPECT_EQ(note->role, "frame");
    const std::vector<Seen> texts = reader->OfRole(note->node, "text");
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_TRUE(texts[0].states.count(ATSPI_STATE_EDITABLE));
    EXPECT_TRUE(texts[0].states.count(ATSPI_STATE_MULTI_LINE));
    const std::vector<Seen> buttons = reader->OfRole(note->node, "push button");
    ASSERT_TRUE(Named(buttons, "Note options").has_value());
    ASSERT_TRUE(Named(buttons, "Delete note").has_value());
    std::vector<std::string> panels;
    for (const Seen& panel : reader->OfRole(note->node, "panel"))
        if (!panel.name.empty())
            panels.push_back(panel.name);
    EXPECT_EQ(panels, (std::vector<std::string>{"Resize note", "Resize note"}));

    // "Delete note" asks, as the cross does; Escape keeps the note.
    ASSERT_TRUE(reader->Press(*Named(buttons, "Delete note")));
    std::vector<WindowInfo> dialogs;
    ASSERT_TRUE(
        WaitUntil([&] { return !(dialogs = desktop.DialogWindows(norvale.Pid())).empty(); }));
    EXPECT_EQ(dialogs[0].name, "Delete?");
    ASSERT_TRUE(desktop.Activate(dialogs[0].id));
    desktop.PressKeys({"Escape"});
    ASSERT_TRUE(WaitUntil([&] { return desktop.IsGone(dialogs[0].id); }));

    // "Note options" opens the popup: radio buttons named by their colours, the note's own
    // checked; the check boxes with their labels and states; Set Font.
    ASSERT_TRUE(reader->Press(*Named(buttons, "Note options")));
    const std::optional<Seen> popup = reader->Frame(*app, "Note options");
    ASSERT_TRUE(popup.has_value());
    const std::vector<Seen> swatches = reader->OfRole(popup->node, "radio button");
    std::vector<std::string> names;
    for (const Seen& swatch : swatches)
        names.push_back(swatch.name);
    EXPECT_EQ(names, (std::vector<std::string>{"Yellow", "Peach", "Pink", "Cyan", "Lavender",
                                               "Magenta", "Sky blue", "Green", "White"}));
    for (const Seen& swatch : swatches)
        EXPECT_EQ(swatch.states.count(ATSPI_STATE_CHECKED), swatch.name == "Yellow" ? 1u : 0u)
            << swatch.name;
    const std::vector<Seen> boxes = reader->OfRole(popup->node, "check box");
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].name, "On Top");
    EXPECT_FALSE(boxes[0].states.count(ATSPI_STATE_CHECKED));
    EXPECT_EQ(boxes[1].name, "Word Wrap");
    EXPECT_TRUE(boxes[1].states.count(ATSPI_STATE_CHECKED));
    EXPECT_TRUE(Named(reader->OfRole(popup->node, "push button"), "Set Font").has_value());

    // A swatch's action colours the note, and the keyboard comes back to it.
    ASSERT_TRUE(reader->Press(*Named(swatches, "Sky blue")));
    const NotePopup popups(desktop, norvale.Pid());
    EXPECT_TRUE(WaitUntil([&] { return !popups.Shown().has_value(); }));
    EXPECT_TRUE(WaitUntil([&] { return desktop.ActiveWindow() == notes[0].id; }));
    // The frame's name follows its first line as it is typed.
    desktop.PressKeys({"ctrl+Home"});
    desktop.TypeText("My ");
    EXPECT_TRUE(reader->Frame(*app, "My Shopping").has_value());
    norvale.Stop();
    const std::optional<DataFileContent> stored = dataFile.Parse();
    ASSERT_TRUE(stored.has_value());
    ASSERT_EQ(stored->notes.size(), 1u);
    EXPECT_EQ(stored->notes[0].noteColour, "135,206,235");
}

TEST_F(AccessibilityTest, TheAboutBoxLinkIsALink)
{
    NorvaleProcess& norvale = StartNorvaleInTray();
    const std::optional<Node> app = reader->Application(norvale.Pid());
    ASSERT_TRUE(app.has_value()) << "Norvale is not on the accessibility bus";
    TrayOf(norvale).Choose(TrayMenuItem::About);
    const std::optional<Seen> about = reader->Frame(*app, "About Norvale");
    ASSERT_TRUE(about.has_value());
    const std::vector<Seen> links = reader->OfRole(about->node, "link");
    ASSERT_EQ(links.size(), 1u);
    EXPECT_FALSE(links[0].name.empty());
}
} // namespace

// The tray icon on a private session bus, with this test standing in for the desktop's
// StatusNotifierWatcher and host: it sees what the icon registers and calls it as a panel does.
#include "app/MainApp.h"
#include "dialogs/AboutBox.h"
#include "dialogs/HelpBox.h"
#include "images/note16.xpm.h"
#include "images/note32.xpm.h"
#include "note/Note.h"
#include "tray/AutoStart.h"
#include "tray/MainTaskBarIcon.h"
#include "tray/StatusNotifierItem.h"

#include "GuiTest.h"

#include <gio/gio.h>
#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <wx/bitmap.h>
#include <wx/bmpbndl.h>
#include <wx/ffile.h>
#include <wx/filename.h>
#include <wx/image.h>
#include <wx/imagpng.h>
#include <wx/toplevel.h>
#include <wx/utils.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace
{
// The watcher's bus name is also the name of its interface, so SetHost sends its signals under the
// same string.
const char* const watcherName = "org.kde.StatusNotifierWatcher";
const char* const itemInterface = "org.kde.StatusNotifierItem";
const char* const menuInterface = "com.canonical.dbusmenu";

// GDBus checks incoming calls against this description, so a call with other argument types is
// refused before OnMethod runs.
const char* const watcherXml = R"xml(
<node>
  <interface name="org.kde.StatusNotifierWatcher">
    <method name="RegisterStatusNotifierItem"><arg type="s" direction="in"/></method>
    <property name="IsStatusNotifierHostRegistered" type="b" access="read"/>
    <signal name="StatusNotifierHostRegistered"/>
    <signal name="StatusNotifierHostUnregistered"/>
  </interface>
</node>)xml";

/// A StatusNotifierWatcher that runs while it owns its name; it remembers who registered.
class FakeWatcher
{
public:
    // Puts the object on the bus at once, but clients cannot find it by name until Start. The
    // connection is borrowed and must outlive the watcher.
    explicit FakeWatcher(GDBusConnection* bus) : bus(bus)
    {
        node = g_dbus_node_info_new_for_xml(watcherXml, nullptr);
        // The null entry is the property setter: the one property can only be read.
        static const GDBusInterfaceVTable vtable = {
            &FakeWatcher::OnMethod, &FakeWatcher::OnGet, nullptr, {}};
        object = g_dbus_connection_register_object(
            bus, "/StatusNotifierWatcher", node->interfaces[0], &vtable, this, nullptr, nullptr);
    }

    ~FakeWatcher()
    {
        // The name goes before the object, so no client finds the name with nothing behind it.
        Stop();
        g_dbus_connection_unregister_object(bus, object);
        g_dbus_node_info_unref(node);
    }

    // Takes the watcher's name and waits until the bus has granted it. The host flag is set first,
    // so that an icon which asks as soon as the name appears gets the right answer.
    void Start(bool withHost)
    {
        host = withHost;
        // Set through its address by the name-acquired callback, which runs in the event loop that
        // WaitFor keeps going.
        bool owned = false;
        name = g_bus_own_name_on_connection(
            bus, watcherName, G_BUS_NAME_OWNER_FLAGS_NONE,
            [](GDBusConnection*, const char*, gpointer owned)
            { *static_cast<bool*>(owned) = true; },
            nullptr, &owned, nullptr);
        ASSERT_TRUE(WaitFor("the bus name to be owned", [&] { return owned; }));
    }

    void Stop()
    {
        // Zero stands for no name held, so the destructor may call this again after a test has
        // stopped the watcher itself.
        if (name != 0)
            g_bus_unown_name(name);
        name = 0;
    }

    // The flag changes before the signal goes out, so a client that reads the property on hearing
    // the signal gets the new value. The null destination sends it to every subscriber.
    void SetHost(bool registered)
    {
        host = registered;
        g_dbus_connection_emit_signal(bus, nullptr, "/StatusNotifierWatcher", watcherName,
                                      registered ? "StatusNotifierHostRegistered"
                                                 : "StatusNotifierHostUnregistered",
                                      nullptr, nullptr);
    }

    // An entry looks like ":1.5 /StatusNotifierItem"; what stands before the space is the address
    // for calls to the icon.
    std::vector<std::string> registrations; ///< sender, a space, and the service it gave
    // Lets a test wait until the icon has asked about the host, which leaves no other trace when
    // the answer is no.
    int hostQueries = 0;

private:
    // The interface has a single method, so its name is not looked at. `service` points into
    // `parameters` and is copied into the string before the reply ends the invocation.
    static void OnMethod(GDBusConnection*, const char* sender, const char*, const char*,
                         const char*, GVariant* parameters, GDBusMethodInvocation* invocation,
                         gpointer self)
    {
        const char* service;
        g_variant_get(parameters, "(&s)", &service);
        static_cast<FakeWatcher*>(self)->registrations.push_back(std::string(sender) + " " +
                                                                 service);
        // A null value sends an empty reply; without one the caller would wait until its call
        // timed out.
        g_dbus_method_invocation_return_value(invocation, nullptr);
    }

    // Answers for the interface's one property. GDBus takes over the new variant, so nothing is
    // freed here.
    static GVariant* OnGet(GDBusConnection*, const char*, const char*, const char*, const char*,
                           GError**, gpointer self)
    {
        auto* watcher = static_cast<FakeWatcher*>(self);
        ++watcher->hostQueries;
        return g_variant_new_boolean(watcher->host);
    }

    GDBusConnection* bus;
    GDBusNodeInfo* node = nullptr;
    unsigned object = 0;
    unsigned name = 0;
    bool host = false;
};

/// A menu item as the layout gives it.
struct LaidOutItem
{
    int id;
    std::map<std::string, std::string> props; ///< each value as GVariant prints it

    // The whole map is compared, so a property too many fails a test as surely as a missing or
    // wrong one.
    bool operator==(const LaidOutItem& other) const
    {
        return id == other.id && props == other.props;
    }
};

// googletest prints items with this when a comparison of layouts fails.
std::ostream& operator<<(std::ostream& out, const LaidOutItem& item)
{
    out << item.id << " {";
    for (const auto& [name, value] : item.props)
        out << name << "=" << value << " ";
    return out << "}";
}

// Reads one node of the layout, which holds an id, the properties and the children. The children
// are passed over, as the tray menu has no submenus.
LaidOutItem ToItem(GVariant* layout)
{
    LaidOutItem item{};
    g_autoptr(GVariant) props = nullptr;
    g_variant_get(layout, "(i@a{sv}av)", &item.id, &props, nullptr);
    GVariantIter iter;
    const char* name;
    GVariant* value;
    g_variant_iter_init(&iter, props);
    // The loop frees `value` on each round, which holds only as long as it runs to its end.
    while (g_variant_iter_loop(&iter, "{&sv}", &name, &value))
    {
        // Without type annotations a string keeps its quotes, as in '_Help', and a number stands
        // bare, as in 1. The expected items are written in the same form.
        g_autofree char* text = g_variant_print(value, FALSE);
        item.props[name] = text;
    }
    return item;
}

// Runs each test on a message bus of its own. SetUp starts the bus and places the watcher's object
// on it without its name, so each test chooses when a watcher appears and whether it has a host.
// The icon, the watcher and the calls of the "host" share one thread, so whatever needs an answer
// must keep the event loop running until it comes. `bus` is the test's side of the conversation.
class StatusNotifierTest : public testing::Test
{
protected:
    TempDir icons;
    gchar** savedIconPath = nullptr;
    gint savedIconPathCount = 0;

    void SetUp() override
    {
        // What the machine has installed (an installed Norvale's own icon) must not change what
        // the item says: the icon theme looks in a folder of the test's own only.
        GtkIconTheme* theme = gtk_icon_theme_get_default();
        // Taken before UseIconFolder replaces the path; the copy belongs to the fixture, and
        // TearDown puts it back and frees it.
        gtk_icon_theme_get_search_path(theme, &savedIconPath, &savedIconPathCount);
        UseIconFolder();
        testBus = g_test_dbus_new(G_TEST_DBUS_NONE);
        // Starts the daemon and sets DBUS_SESSION_BUS_ADDRESS, so a session bus connection opened
        // from now on reaches this bus.
        g_test_dbus_up(testBus);
        g_autoptr(GError) error = nullptr;
        // A connection made by address is never the shared session connection, so the test and the
        // icon are separate clients with unique names of their own. The message bus flag makes it
        // greet the daemon, which gives out a unique name only then.
        bus = g_dbus_connection_new_for_address_sync(
            g_test_dbus_get_bus_address(testBus),
            static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                              G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
            nullptr, nullptr, &error);
        ASSERT_NE(nullptr, bus) << error->message;
        watcher = std::make_unique<FakeWatcher>(bus);
        // The null sender and path accept the signal from any client, because the icon does not
        // exist yet and its bus name is unknown.
        menuSignals = g_dbus_connection_signal_subscribe(
            bus, nullptr, menuInterface, "ItemsPropertiesUpdated", nullptr, nullptr,
            G_DBUS_SIGNAL_FLAGS_NONE, &StatusNotifierTest::OnPropertiesUpdated, this, nullptr);
    }

    void TearDown() override
    {
        // The icon goes first, while the watcher and the bus it talks to are still there.
        icon.reset();
        for (Note* note : app.notes)
            note->Destroy();
        app.notes.clear();
        app.hideAll = false;
        Flush();
        // The watcher uses `bus` in its destructor, so it must end before the connection is
        // closed.
        watcher.reset();
        g_dbus_connection_signal_unsubscribe(bus, menuSignals);
        g_dbus_connection_close_sync(bus, nullptr, nullptr);
        g_object_unref(bus);
        g_test_dbus_down(testBus);
        g_object_unref(testBus);
        // The test's bus is gone by now. The unreachable address that the test program starts with
        // goes back, so that GLib does not launch a bus in a later test.
        wxSetEnv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/norvale-test-bus");
        gtk_icon_theme_set_search_path(gtk_icon_theme_get_default(),
                                       const_cast<const gchar**>(savedIconPath),
                                       savedIconPathCount);
        g_strfreev(savedIconPath);
    }

    /// Makes the icon theme look in the test's icon folder only, and read it anew.
    void UseIconFolder()
    {
        // Held in a variable because `paths` only points into this buffer, which must last until
        // the call returns.
        const wxScopedCharBuffer path = icons.Path().utf8_str();
        const gchar* paths[] = {path.data()};
        gtk_icon_theme_set_search_path(gtk_icon_theme_get_default(), paths, 1);
    }

    /// Builds the tray icon as the main window does, and waits until it has registered.
    void StartIcon()
    {
        icon = std::make_unique<MainTaskBarIcon>(wxGetApp().ActionsOfTheTray());
        icon->SetIcon(wxBitmapBundle::FromBitmaps(wxBitmap(note16_xpm), wxBitmap(note32_xpm)),
                      "Double-click for new Sticky");
        // The watcher must have been started with a host: without one the icon does not register,
        // and this fails after five seconds.
        ASSERT_TRUE(WaitFor(
            "the icon to register with the watcher",
            [&] { return watcher->registrations.size() == 1; }, 5000));
        // From ":1.5 /StatusNotifierItem" this keeps ":1.5", the address Call sends to.
        itemOwner = watcher->registrations[0].substr(0, watcher->registrations[0].find(' '));
    }

    /// Calls a method of the icon's D-Bus objects as a host does; null when it failed.
    GVariant* Call(const char* path, const char* interface, const char* method,
                   GVariant* parameters, std::string* error = nullptr)
    {
        // Lives in this stack frame and is filled in by the callback, which runs while WaitFor
        // below keeps the event loop going.
        struct Reply
        {
            bool done = false;
            GVariant* value = nullptr;
            std::string error;
        } reply;
        // The icon answers from this thread's event loop: a blocking call would wait for ever.
        g_dbus_connection_call(
            bus, itemOwner.c_str(), path, interface, method, parameters, nullptr,
            G_DBUS_CALL_FLAGS_NONE, 5000, nullptr,
            [](GObject* source, GAsyncResult* result, gpointer data)
            {
                auto* reply = static_cast<Reply*>(data);
                GError* failure = nullptr;
                // Gives either a value or a failure: after an error the value is null.
                reply->value =
                    g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, &failure);
                if (failure != nullptr)
                {
                    reply->error = failure->message;
                    g_error_free(failure);
                }
                // Set last, and after a failure too, since this is what ends the wait.
                reply->done = true;
            },
            &reply);
        // Waits a second longer than the call's own limit of 5000 ms, so a call that gets no
        // answer ends as an error in `reply` before the wait gives up.
        EXPECT_TRUE(WaitFor(
            "the reply", [&] { return reply.done; }, 6000));
        // A caller that passes `error` judges the failure itself; for the others any error fails
        // the test here.
        if (error != nullptr)
            *error = reply.error;
        else
            EXPECT_EQ("", reply.error) << method;
        // The fixture holds the reference until it is destroyed, so callers use the returned value
        // without freeing it. For a null value the deleter does not run.
        calls.emplace_back(reply.value, &g_variant_unref);
        return reply.value;
    }

    // Gives a property of the item as text. When the call fails, Call has already reported it, and
    // "(failed)" merely keeps the comparison from matching.
    std::string ItemProperty(const char* name)
    {
        GVariant* reply = Call("/StatusNotifierItem", "org.freedesktop.DBus.Properties", "Get",
                               g_variant_new("(ss)", itemInterface, name));
        if (reply == nullptr)
            return "(failed)";
        g_autoptr(GVariant) value = nullptr;
        g_variant_get(reply, "(v)", &value);
        // Printed with types where the text alone would not tell them: an object path reads
        // objectpath '/MenuBar', while a plain string stays 'Norvale'.
        g_autofree char* text = g_variant_print(value, TRUE);
        return text;
    }

    std::vector<LaidOutItem> Layout()
    {
        // Asks for the root item, 0, with children to any depth, -1, and with an empty list of
        // names, which means all properties.
        GVariant* reply = Call("/MenuBar", menuInterface, "GetLayout",
                               g_variant_new("(ii@as)", 0, -1, g_variant_new_strv(nullptr, 0)));
        std::vector<LaidOutItem> items;
        if (reply == nullptr)
            return items;
        // The reply is a revision followed by the root node, and the root's third member is the
        // list of its children.
        g_autoptr(GVariant) root = g_variant_get_child_value(reply, 1);
        g_autoptr(GVariant) children = g_variant_get_child_value(root, 2);
        for (gsize i = 0; i < g_variant_n_children(children); ++i)
        {
            // Each child comes wrapped in a variant, which must be opened before its fields can be
            // read.
            g_autoptr(GVariant) boxed = g_variant_get_child_value(children, i);
            g_autoptr(GVariant) child = g_variant_get_variant(boxed);
            items.push_back(ToItem(child));
        }
        return items;
    }

    // Sends the event a host sends when an item is chosen. It returns with the reply, while the
    // command's effects and the signals may come later, so tests wait for those separately.
    void Click(int id)
    {
        Call("/MenuBar", menuInterface, "Event",
             g_variant_new("(isvu)", id, "clicked", g_variant_new_int32(0), 0u));
    }

    /// The toggle-state the last ItemsPropertiesUpdated signal gave the item, or -1.
    int SignalledToggle(int id) const
    {
        // The -1 keeps an item that was never signalled apart from one signalled as off, which is
        // 0.
        const auto found = signalledToggles.find(id);
        return found == signalledToggles.end() ? -1 : found->second;
    }

    // Keeps the newest toggle state of each item, a later signal replacing an earlier one. The
    // signal's second list, of removed properties, is skipped.
    static void OnPropertiesUpdated(GDBusConnection*, const char*, const char*, const char*,
                                    const char*, GVariant* parameters, gpointer self)
    {
        GVariantIter* updated;
        g_variant_get(parameters, "(a(ia{sv})a(ias))", &updated, nullptr);
        gint32 id;
        GVariant* props;
        while (g_variant_iter_loop(updated, "(i@a{sv})", &id, &props))
        {
            gint32 state;
            // Fails when the property is absent or not an int32, so updates that carry no toggle
            // state leave the map as it was.
            if (g_variant_lookup(props, "toggle-state", "i", &state))
                static_cast<StatusNotifierTest*>(self)->signalledToggles[id] = state;
        }
        g_variant_iter_free(updated);
    }

    // Gives the first top-level window of type T, or null when there is none. The window stays the
    // toolkit's.
    template <typename T> T* FindWindow()
    {
        for (wxWindow* window : wxTopLevelWindows)
            if (auto* found = dynamic_cast<T*>(window))
                return found;
        return nullptr;
    }

    MainApp& app = wxGetApp();
    GTestDBus* testBus = nullptr;
    GDBusConnection* bus = nullptr;
    std::unique_ptr<FakeWatcher> watcher;
    std::unique_ptr<MainTaskBarIcon> icon;
    // The unique bus name Call sends to. StartIcon sets it; a test that makes its item in another
    // way must set it before the first call.
    std::string itemOwner;
    unsigned menuSignals = 0;
    std::map<int, int> signalledToggles;
    std::vector<std::unique_ptr<GVariant, decltype(&g_variant_unref)>> calls;
};
} // namespace

TEST_F(StatusNotifierTest, RegistersWithTheWatcherInPlaceOfTheXEmbedIcon)
{
    watcher->Start(true);
    StartIcon();
    // The object path alone: the watcher takes the bus name from the call.
    EXPECT_EQ(itemOwner + " /StatusNotifierItem", watcher->registrations[0]);
    // Shown though not installed: IsIconInstalled speaks for the XEmbed icon alone, which is not
    // used while a host shows the item.
    EXPECT_TRUE(WaitFor("the icon to show", [&] { return icon->IsShown(); }));
    EXPECT_FALSE(icon->IsIconInstalled());

    // The values are written as ItemProperty prints them. The empty picture list of the tooltip
    // carries its type, @a(iiay), because an empty list does not show it.
    const struct
    {
        const char* name;
        const char* value;
    } properties[] = {
        {"Id", "'norvale'"},
        {"Category", "'ApplicationStatus'"},
        {"Status", "'Active'"},
        {"Title", "'Norvale'"},
        {"Menu", "objectpath '/MenuBar'"},
        {"ItemIsMenu", "false"},
        {"ToolTip", "('', @a(iiay) [], 'Norvale', 'Double-click for new Sticky')"},
        {"IconName", "''"},
    };
    for (const auto& property : properties)
        EXPECT_EQ(property.value, ItemProperty(property.name)) << property.name;
}

TEST_F(StatusNotifierTest, OffersTheNoteImageAtEveryPanelSize)
{
    watcher->Start(true);
    StartIcon();
    // Called directly, because the test needs the bytes themselves and not their printed form.
    GVariant* reply = Call("/StatusNotifierItem", "org.freedesktop.DBus.Properties", "Get",
                           g_variant_new("(ss)", itemInterface, "IconPixmap"));
    ASSERT_NE(nullptr, reply);
    g_autoptr(GVariant) pixmaps = nullptr;
    g_variant_get(reply, "(v)", &pixmaps);
    std::vector<int> sizes;
    for (gsize i = 0; i < g_variant_n_children(pixmaps); ++i)
    {
        gint32 width, height;
        g_autoptr(GVariant) bytes = nullptr;
        g_variant_get_child(pixmaps, i, "(ii@ay)", &width, &height, &bytes);
        EXPECT_EQ(width, height);
        // Four bytes make a pixel, so the 16-pixel picture must hold 16 * 16 * 4 = 1024 of them.
        EXPECT_EQ(static_cast<gsize>(width * height * 4), g_variant_n_children(bytes));
        sizes.push_back(width);
        if (width == 16)
        {
            // The 16-pixel image unscaled, each pixel as alpha, red, green, blue.
            const std::vector<std::uint8_t> expected =
                ToNetworkArgb(wxBitmap(note16_xpm).ConvertToImage());
            gsize count;
            // Points into `bytes`, which stays alive to the end of this round; the comparison
            // below makes a copy.
            const auto* data =
                static_cast<const std::uint8_t*>(g_variant_get_fixed_array(bytes, &count, 1));
            EXPECT_EQ(expected, std::vector<std::uint8_t>(data, data + count));
        }
    }
    // The order is checked as well as the sizes, from the smallest to the largest.
    EXPECT_EQ((std::vector<int>{16, 22, 24, 32, 48, 64}), sizes);
}

// A second item on a connection finds the object paths taken: it says so, serves nothing, and
// its end leaves the first item as it was, without a GLib error.
TEST_F(StatusNotifierTest, AnItemThatCannotBeOfferedEndsQuietly)
{
    int criticals = 0;
    // Takes the place of GLib's own handler for this log domain, so that each warning or critical
    // message is counted.
    const guint handler = g_log_set_handler(
        "GLib-GIO", static_cast<GLogLevelFlags>(G_LOG_LEVEL_CRITICAL | G_LOG_LEVEL_WARNING),
        [](const gchar*, GLogLevelFlags, const gchar*, gpointer count)
        { ++*static_cast<int*>(count); },
        &criticals);
    // Empty actions will do, as the test only reads a property and runs no command.
    const StatusNotifierItem::Actions none{[](auto) {}, [] {}, [] {},
                                           [] { return std::vector<DBusMenuItem>(); }, [](int) {}};
    {
        StatusNotifierItem first(bus, none);
        // These items sit on the test's own connection, so its name is the address to call, and
        // StartIcon is not needed.
        itemOwner = g_dbus_connection_get_unique_name(bus);
        testing::internal::CaptureStderr();
        {
            // In a block of its own, so that it has both started and ended before the first item
            // is asked for its title.
            StatusNotifierItem second(bus, none);
        }
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_NE(said.find("cannot offer the tray icon on D-Bus"), std::string::npos) << said;
        EXPECT_NE(said.find("cannot offer the tray menu on D-Bus"), std::string::npos) << said;
        EXPECT_EQ("'Norvale'", ItemProperty("Title")) << "the first item still serves";
    }
    g_log_remove_handler("GLib-GIO", handler);
    // Asked after both items have ended, so an error from either one's end is counted too.
    EXPECT_EQ(criticals, 0);
}

TEST_F(StatusNotifierTest, NamesTheThemeIconOnceTheThemeHasIt)
{
    watcher->Start(true);
    StartIcon();
    EXPECT_EQ("''", ItemProperty("IconName")) << "the theme has no such icon yet";

    // Installed: a hicolor theme in the test's icon folder with the icon in it.
    if (wxImage::FindHandler(wxBITMAP_TYPE_PNG) == nullptr)
        wxImage::AddHandler(new wxPNGHandler);
    const wxString theme = icons.Path() + "/hicolor";
    const wxString dir = theme + "/48x48/apps";
    ASSERT_TRUE(wxFileName::Mkdir(dir, 0700, wxPATH_MKDIR_FULL));
    ASSERT_TRUE(wxImage(48, 48).SaveFile(dir + "/" + StatusNotifierItem::iconName + ".png",
                                         wxBITMAP_TYPE_PNG));
    // The temporary file object closes at the end of this statement, so the whole index is on disk
    // before the theme is read again.
    wxFFile(theme + "/index.theme", "w")
        .Write("[Icon Theme]\nName=Hicolor\nDirectories=48x48/apps\n\n"
               "[48x48/apps]\nSize=48\nContext=Applications\nType=Threshold\n");
    UseIconFolder();
    ASSERT_TRUE(
        gtk_icon_theme_has_icon(gtk_icon_theme_get_default(), StatusNotifierItem::iconName));
    // The theme tells of its change from an idle callback.
    EXPECT_TRUE(WaitFor("the item's icon name on the bus",
                        [&] {
                            // Every try is a D-Bus call of its own, and the wait for its reply
                            // also runs the idle callbacks this depends on.
                            return ItemProperty("IconName") ==
                                   std::string("'") + StatusNotifierItem::iconName + "'";
                        }));
}

TEST_F(StatusNotifierTest, FollowsTheWatcherAsItComesAndGoes)
{
    // StartIcon would not do here: it waits for a registration, and there is no watcher yet to
    // receive one.
    icon = std::make_unique<MainTaskBarIcon>(wxGetApp().ActionsOfTheTray());
    icon->SetIcon(wxBitmapBundle::FromBitmaps(wxBitmap(note16_xpm), wxBitmap(note32_xpm)),
                  "Double-click for new Sticky");
    // No watcher: the XEmbed icon.
    ASSERT_TRUE(WaitFor("the icon to be installed", [&] { return icon->IsIconInstalled(); }));

    // A watcher without a host shows nothing, so the XEmbed icon stays.
    watcher->Start(false);
    ASSERT_TRUE(WaitFor("the icon to ask the watcher for a host",
                        [&] { return watcher->hostQueries > 0; }));
    // The query was counted when the watcher answered it; the icon still has to receive that
    // answer before its choice can be checked.
    Flush();
    EXPECT_TRUE(icon->IsIconInstalled());
    EXPECT_TRUE(watcher->registrations.empty());

    // A host registers: the item takes over.
    watcher->SetHost(true);
    ASSERT_TRUE(WaitFor("the icon to register with the watcher",
                        [&] { return watcher->registrations.size() == 1; }));
    EXPECT_TRUE(WaitFor("the icon to be taken away", [&] { return !icon->IsIconInstalled(); }));

    // The host leaves, then comes back.
    watcher->SetHost(false);
    EXPECT_TRUE(WaitFor("the icon to be installed", [&] { return icon->IsIconInstalled(); }));
    watcher->SetHost(true);
    // Registrations add up over the whole test: this is the second, after the one for the first
    // host.
    EXPECT_TRUE(
        WaitFor("the icon to register again", [&] { return watcher->registrations.size() == 2; }));
    EXPECT_TRUE(WaitFor("the icon to be taken away", [&] { return !icon->IsIconInstalled(); }));

    // The watcher stops (the panel ended): back to XEmbed; it restarts: registered again, once,
    // though it announces its host as well, as a panel's watcher does when it starts.
    watcher->Stop();
    EXPECT_TRUE(WaitFor("the icon to be installed", [&] { return icon->IsIconInstalled(); }));
    // Earlier steps have asked as well, so the count goes on from here: the returning name and the
    // host's signal should bring one query each.
    const int queriesBefore = watcher->hostQueries;
    watcher->Start(true);
    watcher->SetHost(true);
    EXPECT_TRUE(WaitFor("the icon to ask for a host twice more",
                        [&] { return watcher->hostQueries >= queriesBefore + 2; }));
    EXPECT_TRUE(WaitFor("the icon to be taken away", [&] { return !icon->IsIconInstalled(); }));
    // A call answered after both answers about the host: any second registration came before
    // its reply.
    itemOwner = watcher->registrations.back().substr(0, watcher->registrations.back().find(' '));
    EXPECT_EQ("'Active'", ItemProperty("Status"));
    // One when the first host came, one when it returned and one after the restart. Registering
    // for both the name and the signal would make four.
    EXPECT_EQ(watcher->registrations.size(), 3u);
}

TEST_F(StatusNotifierTest, MenuLayoutIsTheTrayMenuWithItsCheckMarks)
{
    watcher->Start(true);
    StartIcon();
    // The labels are given with their quotes, as ToItem reads them from the layout.
    const auto command = [](int id, const char* label) {
        return LaidOutItem{id, {{"label", label}, {"enabled", "true"}}};
    };
    const auto check = [](int id, const char* label, bool on)
    {
        return LaidOutItem{id,
                           {{"label", label},
                            {"enabled", "true"},
                            {"toggle-type", "'checkmark'"},
                            {"toggle-state", on ? "1" : "0"}}};
    };
    // A separator carries its type alone, without a label or an enabled state.
    const auto separator = [](int id) { return LaidOutItem{id, {{"type", "'separator'"}}}; };

    for (const bool hidden : {false, true})
    {
        // Set behind the icon's back, so the layout has to read the option at the time it is asked
        // for.
        app.hideAll = hidden;
        // The layout marks the access key with an underscore where the toolkit's menu uses an
        // ampersand: "&Hide All" becomes "_Hide All". Separators are numbered 1, 2 and 3 in the
        // order they stand. Auto Start is compared with its present state, which this test does
        // not set.
        const std::vector<LaidOutItem> expected = {
            command(ID_NEW_STICKY, "'_New Sticky'"),
            command(ID_ALL_NOTES, "'All No_tes...'"),
            check(ID_HIDE_ALL, "'_Hide All'", hidden),
            command(ID_DEFAULT_FONT, "'_Default Font'"),
            separator(1),
            check(ID_AUTO_START, "'_Auto Start'", IsAutoStartEnabled()),
            separator(2),
            command(ID_HELP, "'_Help'"),
            command(ID_ABOUT, "'_About'"),
            separator(3),
            command(ID_EXIT, "'E_xit'"),
        };
        EXPECT_EQ(expected, Layout()) << "hideAll " << hidden;
    }

    // Only the properties asked for; an unknown item is an error.
    GVariant* reply = Call("/MenuBar", menuInterface, "GetGroupProperties",
                           g_variant_new_parsed("([10002], ['toggle-state'])"));
    ASSERT_NE(nullptr, reply);
    g_autofree char* text = g_variant_print(reply, FALSE);
    // The item's label and enabled state, which the full layout gives, are left out because they
    // were not asked for.
    EXPECT_STREQ("([(10002, {'toggle-state': <1>})],)", text);
    std::string error;
    // No menu item has the id 4242. Passing `error` lets the call fail without failing the test.
    EXPECT_EQ(nullptr, Call("/MenuBar", menuInterface, "GetProperty",
                            g_variant_new("(is)", 4242, "label"), &error));
    EXPECT_NE("", error);
}

TEST_F(StatusNotifierTest, MenuEventsRunTheTrayCommandsAndTheMarksFollow)
{
    // Auto-start is switched on and off below; with this folder as the configuration home, the
    // tester's own settings stay as they are.
    TempDir config;
    wxString savedConfig;
    wxGetEnv("XDG_CONFIG_HOME", &savedConfig);
    wxSetEnv("XDG_CONFIG_HOME", config.Path());
    watcher->Start(true);
    StartIcon();

    Click(ID_HIDE_ALL);
    // The option and the signal are awaited together, since the signal crosses the bus and can
    // arrive after the option has changed.
    EXPECT_TRUE(WaitFor("Hide All to be on, in the menu too",
                        [&] { return app.hideAll && SignalledToggle(ID_HIDE_ALL) == 1; }));
    Click(ID_NEW_STICKY);
    // The toggle was signalled as 1 above, so a 0 here can only come from a new signal; an item
    // never signalled would give -1.
    EXPECT_TRUE(WaitFor("a new note, and Hide All off in the menu", [&]
                        { return app.notes.size() == 1 && SignalledToggle(ID_HIDE_ALL) == 0; }));
    EXPECT_FALSE(app.hideAll);

    Click(ID_AUTO_START);
    EXPECT_TRUE(WaitFor("auto-start to be on, in the menu too", [&]
                        { return IsAutoStartEnabled() && SignalledToggle(ID_AUTO_START) == 1; }));
    // Changed behind the icon's back: the host learns it when it is about to show the menu.
    SetAutoStartEntry(false);
    // Item 0 is the root, so this announces that the menu as a whole is about to open.
    Call("/MenuBar", menuInterface, "AboutToShow", g_variant_new("(i)", 0));
    EXPECT_TRUE(WaitFor("auto-start to be off in the menu",
                        [&] { return SignalledToggle(ID_AUTO_START) == 0; }));

    Click(ID_ABOUT);
    EXPECT_TRUE(WaitFor("the About box", [&] { return FindWindow<AboutBox>() != nullptr; }));
    Click(ID_HELP);
    EXPECT_TRUE(WaitFor("the help window", [&] { return FindWindow<HelpBox>() != nullptr; }));
    // Destroy only schedules the deletion of a top-level window, so the list can be walked while
    // its windows are being closed. TearDown's Flush then deletes them.
    for (wxWindow* window : wxTopLevelWindows)
        if (dynamic_cast<AboutBox*>(window) || dynamic_cast<HelpBox*>(window))
            window->Destroy();

    std::string error;
    // A click on an unknown item must come back as an error instead of being dropped in silence.
    Call("/MenuBar", menuInterface, "Event",
         g_variant_new("(isvu)", 4242, "clicked", g_variant_new_int32(0), 0u), &error);
    EXPECT_NE("", error);
    wxSetEnv("XDG_CONFIG_HOME", savedConfig);
}

TEST_F(StatusNotifierTest, ActivateRaisesTwoQuickOnesMakeANoteAndSecondaryOpensAllNotes)
{
    watcher->Start(true);
    StartIcon();
    Call("/StatusNotifierItem", itemInterface, "Activate", g_variant_new("(ii)", 0, 0));
    // Gives a note wrongly made by a single activation the chance to appear before the check.
    Flush();
    EXPECT_TRUE(app.notes.empty());
    // This icon runs on the real clock, so the two calls must follow each other within the
    // system's double-click time to count as a pair.
    Call("/StatusNotifierItem", itemInterface, "Activate", g_variant_new("(ii)", 0, 0));
    EXPECT_TRUE(WaitFor("a note", [&] { return app.notes.size() == 1; }));

    Call("/StatusNotifierItem", itemInterface, "SecondaryActivate", g_variant_new("(ii)", 0, 0));
    // Finds the window by its title and asks that it be shown, since one that exists but is hidden
    // would not do.
    const auto allNotesShown = []
    {
        for (const wxWindow* window : wxTopLevelWindows)
            if (window->GetLabel() == "All Notes" && window->IsShown())
                return true;
        return false;
    };
    EXPECT_TRUE(WaitFor("the All Notes window", allNotesShown));
    // Still the one note from before: the secondary activation must not make another.
    EXPECT_EQ(app.notes.size(), 1u);
    for (wxWindow* window : wxTopLevelWindows)
        if (window->GetLabel() == "All Notes")
            window->Destroy();
}

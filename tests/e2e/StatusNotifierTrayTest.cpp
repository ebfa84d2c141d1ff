// Norvale's icon as a StatusNotifierItem in xfce4-panel (GTK) and lxqt-panel (Qt) on a private
// session bus: shown by the panel, driven by real clicks and by the D-Bus calls a host makes, and
// handed over to the XEmbed tray when the panel goes.
#include "E2eTest.h"

#include <signal.h>

#include <algorithm>
#include <filesystem>

namespace
{
using namespace std::chrono_literals;

constexpr int panelHeight = 26;

class StatusNotifierTrayTest : public E2eTest
{
protected:
    StatusNotifierTrayTest() { trayHostAtStart = false; }

    void SetUp() override
    {
        E2eTest::SetUp();
        session.StartSessionBus();
    }

    CommandResult Gdbus(const std::string& destination, const std::string& path,
                        const std::string& method, const std::vector<std::string>& arguments = {})
    {
        std::vector<std::string> argv = {"gdbus", "call", "--session", "-d",   destination,
                                         "-o",    path,   "-m",        method, "--"};
        argv.insert(argv.end(), arguments.begin(), arguments.end());
        return session.Run(argv);
    }

    /// The bus name of the item the panel's watcher holds, or "" while it holds none.
    std::string RegisteredItem()
    {
        const std::string items =
            Gdbus("org.kde.StatusNotifierWatcher", "/StatusNotifierWatcher",
                  "org.freedesktop.DBus.Properties.Get",
                  {"org.kde.StatusNotifierWatcher", "RegisteredStatusNotifierItems"})
                .out;
        const size_t path = items.find("/StatusNotifierItem");
        if (path == std::string::npos)
            return "";
        const size_t start = items.rfind('\'', path) + 1;
        return items.substr(start, path - start);
    }

    std::string WaitForRegisteredItem()
    {
        std::string item;
        WaitUntil([&] { return !(item = RegisteredItem()).empty(); }, 10s);
        return item;
    }

    CommandResult CallItem(const std::string& item, const std::string& method,
                           const std::vector<std::string>& arguments = {"0", "0"})
    {
        return Gdbus(item, "/StatusNotifierItem", "org.kde.StatusNotifierItem." + method,
                     arguments);
    }

    CommandResult ClickMenuItem(const std::string& item, int id)
    {
        return Gdbus(item, "/MenuBar", "com.canonical.dbusmenu.Event",
                     {std::to_string(id), "clicked", "<0>", "0"});
    }

    /// Where the panel draws the icon: the box of the pixels in the panel that differ from its
    /// background. Nothing while the panel shows no icon.
    std::optional<WindowInfo> PanelIcon() const
    {
        const Image strip = desktop.Grab(0, 0, 1280, panelHeight);
        const Rgb background = strip.At(strip.width - 1, panelHeight / 2);
        int left = strip.width, right = -1, top = panelHeight, bottom = -1;
        // The panel's bottom edge is a line of its own.
        for (int y = 1; y < panelHeight - 3; ++y)
            for (int x = 0; x < strip.width; ++x)
                if (strip.At(x, y) != background)
                {
                    left = std::min(left, x);
                    right = std::max(right, x);
                    top = std::min(top, y);
                    bottom = std::max(bottom, y);
                }
        if (right < 0)
            return std::nullopt;
        WindowInfo icon;
        icon.x = left;
        icon.y = top;
        icon.width = right - left + 1;
        icon.height = bottom - top + 1;
        return icon;
    }

    WindowInfo WaitForPanelIcon()
    {
        std::optional<WindowInfo> icon;
        if (!WaitUntil([&] { return (icon = PanelIcon()).has_value(); }, 10s))
            throw std::runtime_error("the panel shows no icon");
        return *icon;
    }

    /// Whether Norvale shows an XEmbed tray icon window anywhere.
    bool HasXEmbedIcon(const NorvaleProcess& norvale) const
    {
        for (const WindowId window : desktop.WindowsOf(norvale.Pid()))
        {
            const std::optional<WindowInfo> info = desktop.Info(window);
            if (info && info->viewable && !desktop.Property(window, "_XEMBED_INFO").empty())
                return true;
        }
        return false;
    }

    /// The panel's open menu: the plugin that draws it runs in a process of its own.
    std::optional<WindowInfo> PanelMenu() const
    {
        std::vector<pid_t> pids = {session.PanelPid()};
        const std::string children =
            session.Run({"pgrep", "-P", std::to_string(session.PanelPid())}).out;
        for (size_t start = 0, end; start < children.size(); start = end + 1)
        {
            end = children.find('\n', start);
            if (end == std::string::npos)
                end = children.size();
            if (end > start)
                pids.push_back(std::stoi(children.substr(start, end - start)));
        }
        for (const pid_t pid : pids)
            if (std::optional<WindowInfo> menu = desktop.PopupMenu(pid))
                return menu;
        return std::nullopt;
    }

    WindowInfo OpenPanelMenu(const WindowInfo& icon)
    {
        // lxqt-panel on a busy machine now and then drops a click that comes right after its
        // last menu closed: the click is repeated while no menu shows.
        std::optional<WindowInfo> menu;
        for (int attempt = 0; attempt < 4 && !menu; ++attempt)
        {
            desktop.Click(icon.CentreX(), icon.CentreY(), 3);
            WaitUntil([&] { return (menu = PanelMenu()).has_value(); }, 5s);
        }
        if (!menu)
            throw std::runtime_error("the panel's menu for the icon did not open");
        return *menu;
    }

    void ChooseInPanelMenu(const WindowInfo& icon, TrayMenuItem item)
    {
        const WindowInfo menu = OpenPanelMenu(icon);
        std::vector<std::string> keys(static_cast<size_t>(item), "Down");
        keys.push_back("Return");
        desktop.PressKeys(keys);
        if (!WaitUntil([&] { return desktop.IsGone(menu.id); }, 5s))
            throw std::runtime_error("the panel's menu stayed open");
    }

    std::vector<bool> PanelMenuCheckMarks(const WindowInfo& icon, const std::string& shot = "")
    {
        const WindowInfo menu = OpenPanelMenu(icon);
        const Image image = desktop.GrabSettled(menu);
        if (!shot.empty())
            Screenshot(shot);
        desktop.PressKeys({"Escape"});
        if (!WaitUntil([&] { return desktop.IsGone(menu.id); }, 5s))
            throw std::runtime_error("the panel's menu did not close");
        return ReadMenuCheckMarks(image);
    }
};

/// The tests that hold in every panel that hosts StatusNotifierItems.
class EveryPanelTest : public StatusNotifierTrayTest,
                       public ::testing::WithParamInterface<std::string>
{
};
} // namespace

INSTANTIATE_TEST_SUITE_P(, EveryPanelTest, ::testing::ValuesIn(XSession::Panels()),
                         [](const auto& panel)
                         {
                             std::string name = panel.param;
                             name.erase(std::remove(name.begin(), name.end(), '-'), name.end());
                             return name;
                         });

TEST_P(EveryPanelTest, ThePanelShowsTheIconAndRealClicksOnItWork)
{
    session.StartPanel(GetParam());
    NorvaleProcess& norvale = StartNorvale();
    ASSERT_NE("", WaitForRegisteredItem()) << norvale.Stderr();
    const WindowInfo icon = WaitForPanelIcon();
    EXPECT_GE(icon.width, 13);
    EXPECT_LE(icon.width, 24);
    Screenshot("panel-icon");
    // One icon: the panel also hosts XEmbed icons, and Norvale shows none there.
    EXPECT_FALSE(HasXEmbedIcon(norvale));

    desktop.DoubleClick(icon.CentreX(), icon.CentreY());
    EXPECT_EQ(desktop.WaitForNotes(norvale.Pid(), 1).size(), 1u);
    // A single click makes no note: the file that Exit writes at the end holds the double-click's
    // note and the one New Sticky makes, and no more.
    desktop.Click(icon.CentreX(), icon.CentreY());

    EXPECT_EQ(PanelMenuCheckMarks(icon, "panel-menu"), std::vector<bool>(trayMenuItemCount, false));
    ChooseInPanelMenu(icon, TrayMenuItem::HideAll);
    EXPECT_TRUE(WaitUntil([&] { return desktop.NoteWindows(norvale.Pid()).empty(); }));
    std::vector<bool> checks(trayMenuItemCount, false);
    checks[static_cast<size_t>(TrayMenuItem::HideAll) - 1] = true;
    EXPECT_EQ(PanelMenuCheckMarks(icon, "panel-menu-hide-all"), checks);

    ChooseInPanelMenu(icon, TrayMenuItem::NewSticky);
    EXPECT_EQ(desktop.WaitForNotes(norvale.Pid(), 2).size(), 2u);
    EXPECT_EQ(PanelMenuCheckMarks(icon), std::vector<bool>(trayMenuItemCount, false));

    ChooseInPanelMenu(icon, TrayMenuItem::Exit);
    EXPECT_EQ(norvale.WaitForExit(10s), ExitedWith(0));
    const std::optional<DataFileContent> stored = dataFile.Parse();
    ASSERT_TRUE(stored.has_value());
    EXPECT_EQ(stored->notes.size(), 2u);
}

TEST_P(EveryPanelTest, HostCallsRunTheTrayActions)
{
    session.StartPanel(GetParam());
    NorvaleProcess& norvale = StartNorvale();
    const std::string item = WaitForRegisteredItem();
    ASSERT_NE("", item) << norvale.Stderr();

    // One Activate raises; a second within the double-click time is the double-click.
    ASSERT_TRUE(CallItem(item, "Activate").Succeeded());
    ASSERT_TRUE(CallItem(item, "Activate").Succeeded());
    EXPECT_EQ(desktop.WaitForNotes(norvale.Pid(), 1).size(), 1u);
    // A middle click opens the All Notes window.
    ASSERT_TRUE(CallItem(item, "SecondaryActivate").Succeeded());
    std::optional<WindowInfo> allNotes;
    EXPECT_TRUE(
        WaitUntil([&] { return (allNotes = desktop.FindWindowByTitle("All Notes")).has_value(); }));

    const std::string layout =
        Gdbus(item, "/MenuBar", "com.canonical.dbusmenu.GetLayout", {"0", "-1", "@as []"}).out;
    for (const char* label : {"_New Sticky", "All No_tes...", "_Hide All", "_Default Font",
                              "_Auto Start", "_Help", "_About", "E_xit"})
        EXPECT_NE(layout.find(label), std::string::npos) << label << " in " << layout;
    EXPECT_NE(layout.find("(10002, {'label': <'_Hide All'>, 'enabled': <true>, 'toggle-type': "
                          "<'checkmark'>, 'toggle-state': <0>}"),
              std::string::npos)
        << layout;

    ASSERT_TRUE(ClickMenuItem(item, 10002).Succeeded()); // Hide All
    EXPECT_TRUE(WaitUntil([&] { return desktop.NoteWindows(norvale.Pid()).empty(); }));
    EXPECT_TRUE(WaitUntil([&] { return dataFile.Parse() && dataFile.Parse()->hideAll == "1"; }));
    ASSERT_TRUE(ClickMenuItem(item, 10001).Succeeded()); // New Sticky shows them all again
    EXPECT_EQ(desktop.WaitForNotes(norvale.Pid(), 2).size(), 2u);

    ASSERT_TRUE(ClickMenuItem(item, 10004).Succeeded()); // Auto Start
    EXPECT_TRUE(WaitUntil(
        [&]
        { return std::filesystem::exists(session.ConfigHome() + "/autostart/norvale.desktop"); }));

    ASSERT_TRUE(ClickMenuItem(item, 10003).Succeeded()); // Default Font, cancelled
    std::vector<WindowInfo> dialogs;
    ASSERT_TRUE(
        WaitUntil([&] { return !(dialogs = desktop.DialogWindows(norvale.Pid())).empty(); }));
    // Meanwhile New Sticky and Hide All do nothing when a host clicks them, though it has not
    // asked for the menu since the dialog opened, and they show as unavailable.
    ASSERT_TRUE(ClickMenuItem(item, 10001).Succeeded());
    ASSERT_TRUE(ClickMenuItem(item, 10002).Succeeded());
    const std::string duringDialog =
        Gdbus(item, "/MenuBar", "com.canonical.dbusmenu.GetLayout", {"0", "-1", "@as []"}).out;
    EXPECT_NE(duringDialog.find("'_New Sticky'>, 'enabled': <false>"), std::string::npos)
        << duringDialog;
    ASSERT_TRUE(desktop.Activate(dialogs[0].id));
    desktop.PressKeys({"Escape"});
    EXPECT_TRUE(WaitUntil([&] { return desktop.IsGone(dialogs[0].id); }));

    for (const auto& [id, title] : {std::pair{10005, "Norvale Help"}, {10006, "About Norvale"}})
    {
        ASSERT_TRUE(ClickMenuItem(item, id).Succeeded());
        EXPECT_TRUE(
            WaitUntil([&, title = title] { return desktop.FindWindowByTitle(title).has_value(); }))
            << title;
    }
    // Commands run in the order they come: by the time the About box shows, the clicks on the
    // unavailable items have been handled, and they made no note and hid none.
    EXPECT_EQ(desktop.NoteWindows(norvale.Pid()).size(), 2u);

    // ContextMenu pops up Norvale's own menu, for hosts that draw no menu themselves.
    ASSERT_TRUE(CallItem(item, "ContextMenu").Succeeded());
    std::optional<WindowInfo> menu;
    EXPECT_TRUE(WaitUntil([&] { return (menu = desktop.PopupMenu(norvale.Pid())).has_value(); }));
    if (menu)
    {
        Screenshot("context-menu");
        desktop.PressKeys({"Escape"});
        EXPECT_TRUE(WaitUntil([&] { return desktop.IsGone(menu->id); }));
    }

    ASSERT_TRUE(ClickMenuItem(item, 10007).Succeeded()); // Exit
    EXPECT_EQ(norvale.WaitForExit(10s), ExitedWith(0));
}

TEST_F(StatusNotifierTrayTest, TheIconMovesToWhicheverTrayRuns)
{
    NorvaleProcess& norvale = StartNorvale();
    // No tray of either kind: the warning.
    EXPECT_TRUE(
        WaitUntil([&] { return norvale.Stderr().find("notification area") != std::string::npos; }));

    // The panel starts after Norvale: the icon appears in it by itself.
    session.StartPanel();
    EXPECT_NE("", WaitForRegisteredItem());
    WaitForPanelIcon();
    EXPECT_FALSE(HasXEmbedIcon(norvale));

    // The panel ends and trayer runs: the XEmbed icon takes over.
    session.StopPanel();
    session.StartTrayHost();
    const Tray tray = TrayOf(norvale);
    ASSERT_TRUE(tray.WaitForIcon());
    tray.DoubleClick();
    EXPECT_EQ(desktop.WaitForNotes(norvale.Pid(), 1).size(), 1u);
    Screenshot("back-in-trayer");
}

TEST_F(StatusNotifierTrayTest, WithoutAnyTrayHiddenNotesComeBackAndTheUserIsToldUntilATrayComes)
{
    dataFile.Write(FormatDataFile(PlainData({PlainNote("100,100,200,100", "hidden")}, "1")));

    NorvaleProcess& norvale = StartNorvale();
    std::vector<WindowInfo> dialogs;
    ASSERT_TRUE(
        WaitUntil([&] { return !(dialogs = desktop.DialogWindows(norvale.Pid())).empty(); }, 20s));
    // The message is titled "Norvale" too; the note is the other window of that name.
    std::vector<WindowInfo> notes = desktop.NoteWindows(norvale.Pid());
    notes.erase(std::remove_if(notes.begin(), notes.end(),
                               [&](const WindowInfo& window)
                               { return window.id == dialogs[0].id; }),
                notes.end());
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_EQ(notes[0].x, 100);
    EXPECT_EQ(notes[0].y, 100);
    Screenshot("no-tray-message");

    // A panel started late: the icon shows, and the message's advice no longer holds.
    session.StartPanel();
    EXPECT_NE("", WaitForRegisteredItem());
    EXPECT_TRUE(WaitUntil([&] { return desktop.IsGone(dialogs[0].id); }))
        << "the message stays up with the icon in the panel";
    EXPECT_TRUE(norvale.IsRunning());
}

TEST_F(StatusNotifierTrayTest, ExitFromThePanelMenuWithTheDefaultFontDialogOpenEndsPromptly)
{
    dataFile.Write(FormatDataFile(PlainData({PlainNote("100,100,200,100", "kept")})));
    session.StartPanel();
    NorvaleProcess& norvale = StartNorvale();
    const std::string item = WaitForRegisteredItem();
    ASSERT_NE("", item) << norvale.Stderr();

    ASSERT_TRUE(ClickMenuItem(item, 10003).Succeeded()); // Default Font
    ASSERT_TRUE(WaitUntil([&] { return !desktop.DialogWindows(norvale.Pid()).empty(); }));
    ASSERT_TRUE(ClickMenuItem(item, 10007).Succeeded()); // Exit
    EXPECT_EQ(norvale.WaitForExit(10s), ExitedWith(0)) << norvale.Stderr();
    const std::optional<DataFileContent> stored = dataFile.Parse();
    ASSERT_TRUE(stored.has_value());
    ASSERT_EQ(stored->notes.size(), 1u);
    EXPECT_EQ(stored->notes[0].text, "kept");
}

TEST_F(StatusNotifierTrayTest, ARepeatedContextMenuReplacesTheOpenMenuAndTheEndClosesIt)
{
    session.StartPanel();
    NorvaleProcess& norvale = StartNorvale();
    const std::string item = WaitForRegisteredItem();
    ASSERT_NE("", item) << norvale.Stderr();

    for (int call = 0; call < 3; ++call)
        ASSERT_TRUE(CallItem(item, "ContextMenu").Succeeded());
    // Commands run in the order they come: once the About box shows, every menu has been asked
    // for.
    ASSERT_TRUE(ClickMenuItem(item, 10006).Succeeded());
    ASSERT_TRUE(WaitUntil([&] { return desktop.FindWindowByTitle("About Norvale").has_value(); }));
    std::vector<WindowInfo> menus;
    ASSERT_TRUE(WaitUntil([&] { return !(menus = desktop.PopupMenus(norvale.Pid())).empty(); }));
    EXPECT_EQ(menus.size(), 1u);

    // One Escape closes it, and no other stands behind it.
    desktop.PressKeys({"Escape"});
    EXPECT_TRUE(WaitUntil([&] { return desktop.PopupMenus(norvale.Pid()).empty(); }));

    // The end of the session with the menu open closes it and ends.
    ASSERT_TRUE(CallItem(item, "ContextMenu").Succeeded());
    ASSERT_TRUE(WaitUntil([&] { return !desktop.PopupMenus(norvale.Pid()).empty(); }));
    norvale.Signal(SIGTERM);
    EXPECT_EQ(norvale.WaitForExit(10s), ExitedWith(0)) << norvale.Stderr();
}

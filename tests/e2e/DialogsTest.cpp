// End-to-end tests of the tray menu's Auto Start, Help and About entries.

#include "E2eTest.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace
{
namespace fs = std::filesystem;
using namespace std::chrono_literals;

const std::string webAddress = "https://norvale.app";
// The dynamic loader of the machine's programs, which can start any of them by path.
const std::string dynamicLoader = "/lib64/ld-linux-x86-64.so.2";

// The check marks of the tray menu's items.
const std::vector<bool> noMarks(trayMenuItemCount, false);
const std::vector<bool> onlyAutoStart = []
{
    std::vector<bool> marks(trayMenuItemCount, false);
    marks[static_cast<size_t>(TrayMenuItem::AutoStart) - 1] = true;
    return marks;
}();

std::optional<std::string> ReadFile(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return std::nullopt;
    return std::string{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

void WriteFile(const std::string& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary) << text;
}

/// The keys of an entry's [Desktop Entry] group with their values as the file spells them.
std::map<std::string, std::string> DesktopEntryKeys(const std::string& text)
{
    std::map<std::string, std::string> keys;
    std::istringstream lines(text);
    std::string line;
    bool inMainGroup = false;
    while (std::getline(lines, line))
    {
        if (!line.empty() && line[0] == '[')
            inMainGroup = line == "[Desktop Entry]";
        else if (const size_t equals = line.find('='); inMainGroup && equals != std::string::npos)
            keys.emplace(line.substr(0, equals), line.substr(equals + 1));
    }
    return keys;
}

/// The arguments of an Exec value as a desktop-entry launcher reads them: first the string
/// escapes of the file (\s \n \t \r \\), then the argument rules (spaces between arguments,
/// double quotes with a backslash before " ` $ and \, %% for a percent sign). Nothing when the
/// value breaks those rules or holds a field code.
std::optional<std::vector<std::string>> ExecArguments(const std::string& value)
{
    std::string unescaped;
    for (size_t i = 0; i < value.size(); ++i)
    {
        if (value[i] != '\\')
        {
            unescaped += value[i];
            continue;
        }
        if (++i == value.size())
            return std::nullopt;
        const std::map<char, char> escapes = {
            {'s', ' '}, {'n', '\n'}, {'t', '\t'}, {'r', '\r'}, {'\\', '\\'}};
        const auto escape = escapes.find(value[i]);
        if (escape == escapes.end())
            return std::nullopt;
        unescaped += escape->second;
    }

    std::vector<std::string> arguments;
    std::string argument;
    bool inArgument = false;
    bool quoted = false;
    for (size_t i = 0; i < unescaped.size(); ++i)
    {
        const char c = unescaped[i];
        if (c == '%')
        {
            if (i + 1 == unescaped.size() || unescaped[i + 1] != '%')
                return std::nullopt;
            argument += '%';
            inArgument = true;
            ++i;
        }
        else if (quoted && c == '\\')
        {
            if (i + 1 == unescaped.size() ||
                std::string("\"`$\\").find(unescaped[i + 1]) == std::string::npos)
                return std::nullopt;
            argument += unescaped[++i];
        }
        else if (c == '"')
        {
            quoted = !quoted;
            inArgument = true;
        }
        else if (c == ' ' && !quoted)
        {
            if (inArgument)
                arguments.push_back(argument);
            argument.clear();
            inArgument = false;
        }
        else
        {
            argument += c;
            inArgument = true;
        }
    }
    if (quoted)
        return std::nullopt;
    if (inArgument)
        arguments.push_back(argument);
    return arguments;
}

/// Where the About box's link shows, found by its blue ink.
struct LinkSpot
{
    int left;
    int top;
    int right;
    int bottom;
};

std::optional<LinkSpot> FindLink(const Image& box)
{
    LinkSpot link{box.width, box.height, -1, -1};
    for (int y = 0; y < box.height; ++y)
        for (int x = 0; x < box.width; ++x)
            if (const Rgb pixel = box.At(x, y);
                pixel.blue > 200 && pixel.red < 100 && pixel.green < 100)
            {
                link.left = std::min(link.left, x);
                link.right = std::max(link.right, x);
                link.top = std::min(link.top, y);
                link.bottom = std::max(link.bottom, y);
            }
    if (link.right < link.left)
        return std::nullopt;
    return link;
}

/// How many pixels around the link's text have the dark grey of its frame under the mouse.
int FrameGreyAround(const Image& box, const LinkSpot& link)
{
    int count = 0;
    for (int y = std::max(0, link.top - 8); y <= std::min(box.height - 1, link.bottom + 8); ++y)
        for (int x = std::max(0, link.left - 8); x <= std::min(box.width - 1, link.right + 8); ++x)
            count += box.At(x, y) == Rgb{81, 81, 81};
    return count;
}

/// The middle of the dark ink (text or outline) in the box's rows [top, bottom) and columns
/// [left, right); nothing when there is none.
std::optional<std::pair<int, int>> InkCentre(const Image& box, int left, int top, int right,
                                             int bottom)
{
    LinkSpot ink{right, bottom, -1, -1};
    for (int y = std::max(0, top); y < std::min(bottom, box.height); ++y)
        for (int x = std::max(0, left); x < std::min(right, box.width); ++x)
            if (const Rgb pixel = box.At(x, y);
                pixel.red < 100 && pixel.green < 100 && pixel.blue < 100)
            {
                ink.left = std::min(ink.left, x);
                ink.right = std::max(ink.right, x);
                ink.top = std::min(ink.top, y);
                ink.bottom = std::max(ink.bottom, y);
            }
    if (ink.right < ink.left)
        return std::nullopt;
    return std::make_pair((ink.left + ink.right) / 2, (ink.top + ink.bottom) / 2);
}

/// The runs of rows from `top` down to `bottom` that hold dark ink, as [first, last] pairs.
std::vector<std::pair<int, int>> InkRows(const Image& box, int top, int bottom)
{
    std::vector<std::pair<int, int>> runs;
    bool inRun = false;
    for (int y = top; y < std::min(bottom, box.height); ++y)
    {
        const bool ink = box.CountDarker(0, y, box.width, y + 1, 100) > 0;
        if (ink && !inRun)
            runs.emplace_back(y, y);
        if (ink)
            runs.back().second = y;
        inRun = ink;
    }
    return runs;
}

class DialogsTest : public E2eTest
{
protected:
    void SetUp() override
    {
        E2eTest::SetUp();
        // A stand-in browser launcher: it records the arguments it gets and the GDK_BACKEND it
        // sees, one line each per call.
        fs::create_directory(stubDir);
        const std::string stub = stubDir + "/xdg-open";
        WriteFile(stub, "#!/bin/sh\n"
                        "printf '%s\\n' \"$@\" >> '" +
                            callsPath +
                            "'\n"
                            "printf '%s\\n' \"${GDK_BACKEND-(unset)}\" >> '" +
                            backendPath + "'\n");
        fs::permissions(stub, fs::perms::owner_all);
    }

    NorvaleOptions WithStub(const Environment& extraEnv = {}) const
    {
        NorvaleOptions options;
        options.extraEnv = extraEnv;
        options.pathPrefix = {stubDir};
        return options;
    }

    NorvaleProcess& StartWithStub(const Environment& extraEnv = {})
    {
        return StartNorvaleInTray(WithStub(extraEnv));
    }

    /// The shown top-level windows of process `pid` titled `title`, in the order they were made.
    std::vector<WindowInfo> WindowsTitled(pid_t pid, const std::string& title) const
    {
        std::vector<WindowInfo> windows;
        for (const WindowId window : desktop.WindowsOf(pid))
        {
            const std::optional<WindowInfo> info = desktop.Info(window);
            if (info && info->viewable && !info->overrideRedirect && info->name == title)
                windows.push_back(*info);
        }
        std::sort(windows.begin(), windows.end(),
                  [](const WindowInfo& a, const WindowInfo& b) { return a.id < b.id; });
        return windows;
    }

    std::vector<WindowInfo> WaitForWindowsTitled(pid_t pid, const std::string& title,
                                                 size_t count) const
    {
        std::vector<WindowInfo> windows;
        WaitUntil([&] { return (windows = WindowsTitled(pid, title)).size() == count; });
        return windows;
    }

    /// The check marks of the tray menu's items. The pointer leaves the icon first: the icon's
    /// tooltip shows after the pointer has rested there a while, stands where the menu opens and
    /// would hide some of the menu's items from the reading.
    std::vector<bool> CheckMarks(const NorvaleProcess& norvale) const
    {
        desktop.MoveMouse(640, 100);
        const auto tooltipShown = [&]
        {
            for (const WindowId window : desktop.WindowsOf(norvale.Pid()))
                if (const std::optional<WindowInfo> info = desktop.Info(window);
                    info && info->viewable &&
                    desktop.HasType(window, "_NET_WM_WINDOW_TYPE_TOOLTIP"))
                    return true;
            return false;
        };
        WaitUntil([&] { return !tooltipShown(); }, 3s);
        return TrayOf(norvale).CheckMarks();
    }

    std::string AutostartDir() const { return session.ConfigHome() + "/autostart"; }
    std::string EntryPath() const { return AutostartDir() + "/norvale.desktop"; }

    /// The arguments of the entry's Exec line, once the entry is there without Hidden=true.
    std::optional<std::vector<std::string>> WaitForEntryExec() const
    {
        std::optional<std::string> text;
        const bool written = WaitUntil(
            [&]
            {
                text = ReadFile(EntryPath());
                return text && DesktopEntryKeys(*text).count("Hidden") == 0;
            });
        if (!written)
            return std::nullopt;
        const std::map<std::string, std::string> keys = DesktopEntryKeys(*text);
        EXPECT_EQ(keys.count("Type") ? keys.at("Type") : "", "Application") << *text;
        EXPECT_EQ(keys.count("Name") ? keys.at("Name") : "", "Norvale") << *text;
        if (keys.count("Exec") == 0)
            return std::nullopt;
        return ExecArguments(keys.at("Exec"));
    }

    const std::string stubDir = session.Root() + "/stub";
    const std::string callsPath = session.Root() + "/xdg-open.calls";
    const std::string backendPath = session.Root() + "/xdg-open.backend";
};

TEST_F(DialogsTest, AutoStartCheckMarkFollowsTheEntryFile)
{
    NorvaleProcess& norvale = StartWithStub();
    const Tray tray = TrayOf(norvale);
    const std::vector<std::string> realBinary = {fs::canonical(NORVALE_BINARY).string()};
    ASSERT_FALSE(fs::exists(AutostartDir()));
    EXPECT_EQ(CheckMarks(norvale), noMarks);

    // Switching on creates the missing folder and an entry that starts this very binary.
    tray.Choose(TrayMenuItem::AutoStart);
    EXPECT_EQ(WaitForEntryExec(), realBinary);
    EXPECT_EQ(CheckMarks(norvale), onlyAutoStart);

    // The mark is read from the file at every opening, whatever the entry starts.
    fs::remove(EntryPath());
    EXPECT_EQ(CheckMarks(norvale), noMarks);
    const std::string elsewhere =
        "[Desktop Entry]\nType=Application\nName=Norvale\nExec=/bin/true\n";
    WriteFile(EntryPath(), elsewhere);
    EXPECT_EQ(CheckMarks(norvale), onlyAutoStart);

    // An entry that points elsewhere is on, so choosing switches it off.
    tray.Choose(TrayMenuItem::AutoStart);
    EXPECT_TRUE(WaitUntil([&] { return !fs::exists(EntryPath()); }));
    EXPECT_EQ(CheckMarks(norvale), noMarks);

    WriteFile(EntryPath(), elsewhere + "Hidden=true\n");
    EXPECT_EQ(CheckMarks(norvale), noMarks);

    // Choosing a hidden entry switches it on: it is written afresh, without Hidden.
    tray.Choose(TrayMenuItem::AutoStart);
    EXPECT_EQ(WaitForEntryExec(), realBinary);
    EXPECT_EQ(CheckMarks(norvale), onlyAutoStart);

    tray.Choose(TrayMenuItem::AutoStart);
    EXPECT_TRUE(WaitUntil([&] { return !fs::exists(EntryPath()); }));
    EXPECT_EQ(CheckMarks(norvale), noMarks);
    EXPECT_TRUE(fs::is_empty(AutostartDir())) << "no temporary file is left behind";
}

TEST_F(DialogsTest, AutoStartEntryStartsTheFileThatRuns)
{
    const std::string dir = session.Root() + "/dir";
    fs::create_directory(dir);
    const std::string link = dir + "/nv link";
    fs::create_symlink(fs::canonical(NORVALE_BINARY), link);
    // A copy runs from its own path, which holds every character the Exec line must quote.
    const std::string copy = dir + "/nv \"$`\\ copy";
    CopyProgram(copy);

    struct Start
    {
        const char* name;
        std::string executable;
        std::string expected;
        std::string launcher;
    };
    const Start starts[] = {
        {"through a link", link, fs::canonical(NORVALE_BINARY).string(), ""},
        {"a copy at an odd path", copy, fs::canonical(copy).string(), ""},
        // The process's own file is the loader then, which is not what should start.
        {"through the dynamic loader", copy, fs::canonical(copy).string(), dynamicLoader},
    };
    for (const Start& start : starts)
    {
        SCOPED_TRACE(start.name);
        NorvaleOptions options = WithStub();
        options.executable = start.executable;
        options.launcher = start.launcher;
        NorvaleProcess& norvale = StartNorvaleInTray(options);

        TrayOf(norvale).Choose(TrayMenuItem::AutoStart);

        EXPECT_EQ(WaitForEntryExec(), std::vector<std::string>{start.expected});
        fs::remove(EntryPath());
        EXPECT_EQ(norvale.Stop(), ExitedWith(0));
    }
}

TEST_F(DialogsTest, AutoStartEntryStartsTheProgramNowOnDiskOrItWarns)
{
    struct Case
    {
        const char* name;
        std::string folder;
        std::function<void(const std::string& program)> change;
        bool written;
    };
    const Case cases[] = {
        // A package upgrade puts a new file in place of the running one.
        {"replaced while it runs", "upgraded",
         [](const std::string& program)
         {
             CopyProgram(program + ".new");
             fs::rename(program + ".new", program);
         },
         true},
        {"removed while it runs", "removed", [](const std::string& p) { fs::remove(p); }, false},
        // GLib's launcher finds no program at a path with a percent sign.
        {"at a path with a percent sign", "100% sure", [](const std::string&) {}, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const std::string dir = session.Root() + "/" + c.folder;
        fs::create_directory(dir);
        const std::string program = dir + "/norvale";
        CopyProgram(program);
        NorvaleOptions options = WithStub();
        options.executable = program;
        NorvaleProcess& norvale = StartNorvaleInTray(options);
        c.change(program);

        TrayOf(norvale).Choose(TrayMenuItem::AutoStart);

        if (c.written)
        {
            EXPECT_EQ(WaitForEntryExec(), std::vector<std::string>{program});
            EXPECT_TRUE(desktop.DialogWindows(norvale.Pid()).empty());
        }
        else
        {
            std::vector<WindowInfo> warnings;
            ASSERT_TRUE(WaitUntil(
                [&] { return !(warnings = desktop.DialogWindows(norvale.Pid())).empty(); }));
            EXPECT_EQ(warnings.size(), 1u);
            EXPECT_FALSE(fs::exists(EntryPath()));
            ASSERT_TRUE(desktop.Activate(warnings[0].id));
            desktop.PressKeys({"Return"});
            EXPECT_TRUE(WaitUntil([&] { return desktop.IsGone(warnings[0].id); }));
        }
        fs::remove(EntryPath());
        EXPECT_EQ(norvale.Stop(), ExitedWith(0));
    }
}

TEST_F(DialogsTest, AutoStartFromAPathThatIsNotUtf8SaysSo)
{
    const std::string dir = session.Root() + "/caf\xE9";
    fs::create_directory(dir);
    const std::string program = dir + "/norvale";
    CopyProgram(program);
    NorvaleOptions options = WithStub();
    options.executable = program;
    NorvaleProcess& norvale = StartNorvaleInTray(options);
    TrayOf(norvale).Choose(TrayMenuItem::AutoStart);
    std::vector<WindowInfo> warnings;
    ASSERT_TRUE(
        WaitUntil([&] { return !(warnings = desktop.DialogWindows(norvale.Pid())).empty(); }));
    EXPECT_NE(norvale.Stderr().find("not UTF-8"), std::string::npos) << norvale.Stderr();
    EXPECT_FALSE(fs::exists(EntryPath()));
    ASSERT_TRUE(desktop.Activate(warnings[0].id));
    desktop.PressKeys({"Return"});
    EXPECT_TRUE(WaitUntil([&] { return desktop.IsGone(warnings[0].id); }));
    EXPECT_EQ(norvale.Stop(), ExitedWith(0));
}

TEST_F(DialogsTest, AutoStartWarnsWhenTheEntryCannotBeWritten)
{
    // A plain file where the autostart folder belongs.
    WriteFile(AutostartDir(), "not a folder\n");
    NorvaleProcess& norvale = StartWithStub();
    const Tray tray = TrayOf(norvale);

    tray.Choose(TrayMenuItem::AutoStart);

    std::vector<WindowInfo> warnings;
    ASSERT_TRUE(
        WaitUntil([&] { return !(warnings = desktop.DialogWindows(norvale.Pid())).empty(); }))
        << norvale.Stderr();
    EXPECT_EQ(warnings.size(), 1u);
    EXPECT_TRUE(fs::is_regular_file(AutostartDir()));
    EXPECT_EQ(ReadFile(AutostartDir()), "not a folder\n");
    EXPECT_EQ(std::distance(fs::directory_iterator(session.ConfigHome()), fs::directory_iterator()),
              1)
        << "no entry and no temporary file anywhere";

    ASSERT_TRUE(desktop.Activate(warnings[0].id));
    desktop.PressKeys({"Return"});
    EXPECT_TRUE(WaitUntil([&] { return desktop.IsGone(warnings[0].id); }));
    EXPECT_EQ(CheckMarks(norvale), noMarks);
    EXPECT_TRUE(norvale.IsRunning());
}

TEST_F(DialogsTest, EachHelpCommandOpensAWindowAndExitEndsWithOneOpen)
{
    NorvaleProcess& norvale = StartWithStub();
    const Tray tray = TrayOf(norvale);

    tray.Choose(TrayMenuItem::Help);
    const std::vector<WindowInfo> first = WaitForWindowsTitled(norvale.Pid(), "Norvale Help", 1);
    ASSERT_EQ(first.size(), 1u);
    // The page is drawn: plenty of dark text on it. On a busy machine the window may stand
    // blank for a while before the page is laid out.
    EXPECT_TRUE(WaitUntil(
        [&]
        {
            const Image page = desktop.GrabSettled(first[0]);
            return page.CountDarker(0, 0, page.width, page.height, 100) > 500;
        }));

    tray.Choose(TrayMenuItem::Help);
    const std::vector<WindowInfo> both = WaitForWindowsTitled(norvale.Pid(), "Norvale Help", 2);
    ASSERT_EQ(both.size(), 2u);

    // The page follows the window's size: the grown part shows the page, not the window's face.
    desktop.Resize(both[1].id, 700, 600);
    std::optional<WindowInfo> grown;
    ASSERT_TRUE(
        WaitUntil([&] { return (grown = desktop.Info(both[1].id)) && grown->width == 700; }));
    const Image grownPage = desktop.GrabSettled(*grown);
    // Mostly the page's white, around whatever text the page puts there.
    int white = 0;
    int all = 0;
    for (int y = grownPage.height - 60; y < grownPage.height - 10; ++y)
        for (int x = 560; x < 690; ++x, ++all)
            white += grownPage.At(x, y) == Rgb{255, 255, 255};
    EXPECT_GT(white * 10, all * 7) << white << " of " << all << " pixels are white";

    ASSERT_TRUE(desktop.Activate(both[1].id));
    desktop.PressKeys({"alt+F4"});
    const std::vector<WindowInfo> left = WaitForWindowsTitled(norvale.Pid(), "Norvale Help", 1);
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(left[0].id, both[0].id);

    tray.Choose(TrayMenuItem::Exit);
    EXPECT_EQ(norvale.WaitForExit(5s), ExitedWith(0)) << norvale.Stderr();
}

TEST_F(DialogsTest, HelpWindowsOpenCentredOnTheScreen)
{
    NorvaleProcess& norvale = StartWithStub();
    const Tray tray = TrayOf(norvale);

    for (size_t count = 1; count <= 2; ++count)
    {
        SCOPED_TRACE(count);
        tray.Choose(TrayMenuItem::Help);
        const std::vector<WindowInfo> windows =
            WaitForWindowsTitled(norvale.Pid(), "Norvale Help", count);
        ASSERT_EQ(windows.size(), count);
        // The window manager's title bar lies above the client area, which is therefore a
        // little below the centre.
        const WindowInfo& help = windows.back();
        EXPECT_NEAR(help.CentreX(), 1280 / 2, 5) << help;
        EXPECT_NEAR(help.CentreY(), 800 / 2, 15) << help;
    }
}

TEST_F(DialogsTest, AboutBoxOpensWithTheCornerOfASmallBoxCentredOnTheScreen)
{
    NorvaleProcess& norvale = StartWithStub();

    // Opened as the run's first framed window, before wxGTK has learnt the frame's size.
    TrayOf(norvale).Choose(TrayMenuItem::About);
    const std::vector<WindowInfo> boxes = WaitForWindowsTitled(norvale.Pid(), "About Norvale", 1);
    ASSERT_EQ(boxes.size(), 1u);
    // The box keeps the top-left corner of a 200 x 185 box centred on the screen; its client
    // area starts below the window manager's title bar.
    EXPECT_NEAR(boxes[0].x, (1280 - 200) / 2, 5) << boxes[0];
    EXPECT_NEAR(boxes[0].y, (800 - 185) / 2, 30) << boxes[0];
    EXPECT_GE(boxes[0].y, (800 - 185) / 2) << boxes[0];
}

// The box asks the window manager for a caption with a close button only and for a size that
// does not change. (openbox draws its minimize and maximize buttons on every framed window all
// the same, but offers neither action for the box.)
TEST_F(DialogsTest, AboutBoxAsksForACaptionWithOnlyTheCloseButton)
{
    NorvaleProcess& norvale = StartWithStub();
    TrayOf(norvale).Choose(TrayMenuItem::About);
    const std::vector<WindowInfo> boxes = WaitForWindowsTitled(norvale.Pid(), "About Norvale", 1);
    ASSERT_EQ(boxes.size(), 1u);
    const WindowId box = boxes[0].id;

    // Functions and decorations are given; it may be moved and closed; border, title, menu.
    EXPECT_EQ(desktop.Property(box, "_MOTIF_WM_HINTS"),
              (std::vector<std::string>{"0x3", "0x24", "0x1a", "0x0", "0x0"}));
    std::vector<std::string> allowed;
    ASSERT_TRUE(WaitUntil(
        [&]
        {
            allowed = desktop.Property(box, "_NET_WM_ALLOWED_ACTIONS");
            return !allowed.empty();
        },
        5s));
    for (const char* action :
         {"_NET_WM_ACTION_RESIZE", "_NET_WM_ACTION_MAXIMIZE_HORZ", "_NET_WM_ACTION_MAXIMIZE_VERT"})
        EXPECT_EQ(std::count(allowed.begin(), allowed.end(), action), 0) << action;
    EXPECT_EQ(std::count(allowed.begin(), allowed.end(), "_NET_WM_ACTION_CLOSE"), 1);
}

TEST_F(DialogsTest, AboutBoxesCloseWithEscapeAndOpenTheAddressWithEnter)
{
    NorvaleProcess& norvale = StartWithStub();
    const Tray tray = TrayOf(norvale);

    tray.Choose(TrayMenuItem::About);
    tray.Choose(TrayMenuItem::About);
    const std::vector<WindowInfo> boxes = WaitForWindowsTitled(norvale.Pid(), "About Norvale", 2);
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_TRUE(FindLink(desktop.GrabSettled(boxes[1])).has_value()) << "no link shows";

    ASSERT_TRUE(desktop.Activate(boxes[0].id));
    desktop.PressKeys({"Escape"});
    EXPECT_TRUE(WaitUntil([&] { return desktop.IsGone(boxes[0].id); }));
    EXPECT_FALSE(desktop.IsGone(boxes[1].id));

    // Escape opens nothing: the call that Return makes next is the only one.
    ASSERT_TRUE(desktop.Activate(boxes[1].id));
    desktop.PressKeys({"Return"});
    EXPECT_TRUE(WaitUntil([&] { return ReadFile(callsPath) == webAddress + "\n"; }))
        << ReadFile(callsPath).value_or("(no calls)");
    EXPECT_TRUE(WaitUntil([&] { return desktop.IsGone(boxes[1].id); }));

    tray.Choose(TrayMenuItem::About);
    const std::vector<WindowInfo> fresh = WaitForWindowsTitled(norvale.Pid(), "About Norvale", 1);
    ASSERT_EQ(fresh.size(), 1u);
    ASSERT_TRUE(desktop.Activate(fresh[0].id));
    desktop.PressKeys({"KP_Enter"});
    EXPECT_TRUE(
        WaitUntil([&] { return ReadFile(callsPath) == webAddress + "\n" + webAddress + "\n"; }))
        << ReadFile(callsPath).value_or("(no calls)");
    EXPECT_TRUE(WaitUntil([&] { return desktop.IsGone(fresh[0].id); }));

    // No error about the browser, and the program runs on.
    Settle(norvale);
    EXPECT_TRUE(desktop.DialogWindows(norvale.Pid()).empty());
    EXPECT_TRUE(norvale.IsRunning());
}

TEST_F(DialogsTest, WithoutABrowserTheLinkSaysSoAndGivesTheAddressToCopy)
{
    // No xdg-open on the path, and no program that takes web addresses in the data folders.
    const std::string empty = session.Root() + "/empty";
    fs::create_directory(empty);
    NorvaleOptions options;
    options.extraEnv = {{"PATH", empty}, {"XDG_DATA_DIRS", empty}};
    NorvaleProcess& norvale = StartNorvaleInTray(options);
    TrayOf(norvale).Choose(TrayMenuItem::About);
    const std::vector<WindowInfo> boxes = WaitForWindowsTitled(norvale.Pid(), "About Norvale", 1);
    ASSERT_EQ(boxes.size(), 1u);
    ASSERT_TRUE(desktop.Activate(boxes[0].id));
    desktop.PressKeys({"Return"});
    EXPECT_TRUE(WaitUntil([&] { return desktop.IsGone(boxes[0].id); }));

    std::vector<WindowInfo> told;
    ASSERT_TRUE(
        WaitUntil([&] { return !(told = WindowsTitled(norvale.Pid(), "Norvale")).empty(); }));
    Screenshot("no-browser");
    ASSERT_TRUE(desktop.Activate(told[0].id));
    {
        ClipboardOwner before(session, "before", "before");
        desktop.PressKeys({"ctrl+c"});
        EXPECT_TRUE(WaitUntil([&] { return !before.IsRunning(); })) << "nothing was copied";
    }
    EXPECT_EQ(desktop.ClipboardText(), webAddress) << "the address is selected to copy";
    desktop.PressKeys({"Return"});
    EXPECT_TRUE(WaitUntil([&] { return desktop.IsGone(told[0].id); }));
    EXPECT_TRUE(norvale.IsRunning());
}

class DialogsAboutLinkTest : public DialogsTest
{
protected:
    /// Opens an About box and finds its link; fails the test when either does not show.
    void OpenBox(NorvaleProcess& norvale)
    {
        TrayOf(norvale).Choose(TrayMenuItem::About);
        const std::vector<WindowInfo> boxes =
            WaitForWindowsTitled(norvale.Pid(), "About Norvale", 1);
        ASSERT_EQ(boxes.size(), 1u);
        box = boxes[0];
        shot = desktop.GrabSettled(box);
        const std::optional<LinkSpot> found = FindLink(shot);
        ASSERT_TRUE(found.has_value()) << "no link shows";
        link = *found;
        linkX = box.x + (link.left + link.right) / 2;
        linkY = box.y + (link.top + link.bottom) / 2;
        // A spot of the box's plain face, in the border above the picture.
        faceX = box.x + 5;
        faceY = box.y + 5;
    }

    WindowInfo box;
    Image shot;
    LinkSpot link{};
    int linkX = 0;
    int linkY = 0;
    int faceX = 0;
    int faceY = 0;
};

TEST_F(DialogsAboutLinkTest, ShowsAFrameUnderTheMouseAndOpensTheAddressOnAClick)
{
    NorvaleProcess& norvale = StartWithStub();
    ASSERT_NO_FATAL_FAILURE(OpenBox(norvale));

    desktop.MoveMouse(faceX, faceY);
    EXPECT_EQ(FrameGreyAround(desktop.GrabSettled(box), link), 0) << "no frame at rest";
    desktop.MoveMouse(linkX, linkY);
    EXPECT_GT(FrameGreyAround(desktop.GrabSettled(box), link), 2 * (link.right - link.left))
        << "a dark grey frame under the mouse";

    // A press on the link released elsewhere does nothing: the box stays, and the click that
    // follows makes the only call.
    desktop.MouseDown();
    desktop.MoveMouse(faceX, faceY);
    desktop.MouseUp();
    Settle(norvale);
    EXPECT_FALSE(desktop.IsGone(box.id));

    desktop.Click(linkX, linkY);
    EXPECT_TRUE(WaitUntil([&] { return ReadFile(callsPath) == webAddress + "\n"; }))
        << ReadFile(callsPath).value_or("(no calls)");
    EXPECT_TRUE(WaitUntil([&] { return desktop.IsGone(box.id); }));
}

TEST_F(DialogsAboutLinkTest, OpensTheAddressOnAReleaseOverItAfterAPressElsewhere)
{
    NorvaleProcess& norvale = StartWithStub();

    // The picture and the texts have no window of their own: a press on them lands on the box
    // much as one on its plain face does. Where they show is read from the box's ink.
    enum class Spot
    {
        Face,
        Picture,
        Name,
        Version,
        Rights
    };
    const std::pair<Spot, const char*> spots[] = {{Spot::Face, "face"},
                                                  {Spot::Picture, "picture"},
                                                  {Spot::Name, "product name"},
                                                  {Spot::Version, "version line"},
                                                  {Spot::Rights, "rights notice"}};
    std::string calls;
    for (const auto& [spot, spotName] : spots)
    {
        SCOPED_TRACE(spotName);
        ASSERT_NO_FATAL_FAILURE(OpenBox(norvale));
        // The picture: 32 x 32 at the top-left, inside a border of 15; the name beside it; the
        // version line and the rights notice in the first two rows of text below them.
        const int rowBottom = 15 + 32;
        const std::vector<std::pair<int, int>> lines = InkRows(shot, rowBottom, link.top);
        ASSERT_GE(lines.size(), 2u) << "the version line and the rights notice";
        std::optional<std::pair<int, int>> at;
        switch (spot)
        {
        case Spot::Face:
            at = std::make_pair(faceX - box.x, faceY - box.y);
            break;
        case Spot::Picture:
            at = std::make_pair(15 + 16, 15 + 16);
            break;
        case Spot::Name:
            at = InkCentre(shot, rowBottom, 0, shot.width, rowBottom);
            break;
        case Spot::Version:
            at = InkCentre(shot, 0, lines[0].first, shot.width, lines[0].second + 1);
            break;
        case Spot::Rights:
            at = InkCentre(shot, 0, lines[1].first, shot.width, lines[1].second + 1);
            break;
        }
        ASSERT_TRUE(at.has_value());

        desktop.MoveMouse(box.x + at->first, box.y + at->second);
        desktop.MouseDown();
        desktop.MoveMouse(linkX, linkY);
        desktop.MouseUp();

        calls += webAddress + "\n";
        EXPECT_TRUE(WaitUntil([&] { return ReadFile(callsPath) == calls; }))
            << ReadFile(callsPath).value_or("(no calls)");
        EXPECT_TRUE(WaitUntil([&] { return desktop.IsGone(box.id); }));
        calls = ReadFile(callsPath).value_or("");
    }
}

TEST_F(DialogsTest, BrowserSeesTheX11BackendUnlessTheUserChoseOne)
{
    struct Case
    {
        const char* name;
        std::optional<std::string> userBackend;
        std::string seen;
    };
    const Case cases[] = {
        {"unset", std::nullopt, "x11"},
        {"x11", "x11", "x11"},
        {"a list of the user's", "x11,wayland", "x11,wayland"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        fs::remove(backendPath);
        Environment env;
        if (c.userBackend)
            env["GDK_BACKEND"] = *c.userBackend;
        NorvaleProcess& norvale = StartWithStub(env);
        const Tray tray = TrayOf(norvale);

        tray.Choose(TrayMenuItem::About);
        const std::vector<WindowInfo> boxes =
            WaitForWindowsTitled(norvale.Pid(), "About Norvale", 1);
        ASSERT_EQ(boxes.size(), 1u);
        ASSERT_TRUE(desktop.Activate(boxes[0].id));
        desktop.PressKeys({"Return"});

        EXPECT_TRUE(WaitUntil([&] { return ReadFile(backendPath) == c.seen + "\n"; }))
            << ReadFile(backendPath).value_or("(no call)");
        EXPECT_EQ(norvale.Stop(), ExitedWith(0));
    }
}
} // namespace

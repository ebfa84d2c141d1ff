#include "XSession.h"

#include "Wait.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <system_error>
#include <tuple>
#include <utility>

namespace fs = std::filesystem;

namespace
{
using namespace std::chrono_literals;

// Variables of the user's desktop that would lead a program of the session elsewhere: to the
// user's display, bus, input method or theme.
const char* const desktopVariables[] = {
    "DISPLAY",
    "WAYLAND_DISPLAY",
    "XAUTHORITY",
    "SESSION_MANAGER",
    "GDK_BACKEND",
    "GDK_SCALE",
    "GDK_DPI_SCALE",
    "GTK_THEME",
    "GTK_MODULES",
    "GTK_IM_MODULE",
    "QT_IM_MODULE",
    "XMODIFIERS",
    "XDG_SESSION_TYPE",
    "XDG_CURRENT_DESKTOP",
    "XDG_SESSION_DESKTOP",
    "DESKTOP_SESSION",
    "LC_ALL",
    "LANGUAGE",
};

// Displays are taken from here on; the low numbers belong to people's own sessions.
constexpr int firstDisplay = 100;
constexpr int displayCount = 800;

std::string MakeDir(const std::string& path, mode_t mode)
{
    if (mkdir(path.c_str(), mode) != 0)
        throw std::system_error(errno, std::generic_category(), "mkdir " + path);
    return path;
}

bool DisplayInUse(int number)
{
    const std::string n = std::to_string(number);
    return fs::exists("/tmp/.X" + n + "-lock") || fs::exists("/tmp/.X11-unix/X" + n);
}

/// Why a program that should run has stopped, if it has.
std::string Ended(ChildProcess& program)
{
    if (program.IsRunning())
        return {};
    std::ostringstream reason;
    reason << " (it ended with " << *program.WaitForExit(0ms) << ")";
    return reason.str();
}

/// Reads the first line a program writes to `fd` once it is ready; empty when it ends first.
std::string ReadLine(int fd)
{
    std::string number;
    const auto deadline = std::chrono::steady_clock::now() + 15s;
    while (std::chrono::steady_clock::now() < deadline)
    {
        pollfd poller{fd, POLLIN, 0};
        if (poll(&poller, 1, 100) <= 0)
            continue;
        char c;
        if (read(fd, &c, 1) != 1)
            break;
        if (c == '\n')
            return number;
        number += c;
    }
    return {};
}

/// Starts a program that writes one line to its descriptor 3 once it is ready; the line is
/// empty when the program ended first.
std::pair<std::unique_ptr<ChildProcess>, std::string>
StartReporting(const std::vector<std::string>& argv, const Environment& env,
               ChildProcess::Options options)
{
    int ready[2];
    if (pipe2(ready, O_CLOEXEC) != 0)
        throw std::system_error(errno, std::generic_category(), "pipe");
    options.inheritedFd = ready[1];
    std::unique_ptr<ChildProcess> program;
    try
    {
        program = std::make_unique<ChildProcess>(argv, env, options);
    }
    catch (...)
    {
        close(ready[0]);
        close(ready[1]);
        throw;
    }
    close(ready[1]);
    std::string line = ReadLine(ready[0]);
    close(ready[0]);
    return {std::move(program), std::move(line)};
}

// One panel along the top of the screen with nothing but the notification area in it.
const char* const panelConfig = R"(<?xml version="1.0" encoding="UTF-8"?>
<channel name="xfce4-panel" version="1.0">
  <property name="configver" type="int" value="2"/>
  <property name="panels" type="array">
    <value type="int" value="1"/>
    <property name="panel-1" type="empty">
      <property name="position" type="string" value="p=6;x=0;y=0"/>
      <property name="length" type="uint" value="100"/>
      <property name="position-locked" type="bool" value="true"/>
      <property name="icon-size" type="uint" value="16"/>
      <property name="size" type="uint" value="26"/>
      <property name="plugin-ids" type="array">
        <value type="int" value="1"/>
      </property>
    </property>
  </property>
  <property name="plugins" type="empty">
    <property name="plugin-1" type="string" value="systray">
      <property name="square-icons" type="bool" value="true"/>
    </property>
  </property>
</channel>
)";

// The same for lxqt-panel: along the top, 26 pixels high, with only its StatusNotifierItem host.
const char* const lxqtPanelConfig = R"(panels=panel1

[panel1]
plugins=statusnotifier
position=Top
desktop=0
panelSize=26
iconSize=16
lineCount=1

[statusnotifier]
type=statusnotifier
alignment=Right
)";

// The window manager's own menu on the desktop is left empty: a click that misses a window must
// not start programs.
const char* const emptyRootMenu = R"(<?xml version="1.0" encoding="UTF-8"?>
<openbox_menu xmlns="http://openbox.org/3.4/menu">
  <menu id="root-menu" label="Openbox"/>
</openbox_menu>
)";

const char* const workArea = "_NET_WORKAREA";
const char* const clientList = "_NET_CLIENT_LIST_STACKING";

struct WindowManager
{
    const char* name;
    std::vector<std::string> argv;
    Environment environment;
    bool needsSessionBus;
    /// The root window's properties it has set once it manages the screen.
    std::vector<std::string> readySigns;
};

// Each as its desktop starts it on X11, without compositing where that is an option (Xvfb has
// no GL). Adding a desktop to the tests is adding a line here.
const WindowManager windowManagers[] = {
    {"openbox", {"openbox", "--sm-disable"}, {}, false, {workArea, clientList}},
    {"xfwm4", {"xfwm4", "--compositor=off", "--sm-client-disable"}, {}, true, {workArea}},
    {"marco",
     {"marco", "--replace", "--no-composite", "--sm-disable"},
     {},
     false,
     {workArea, clientList}},
    {"metacity",
     {"metacity", "--replace", "--no-composite", "--sm-disable"},
     {},
     false,
     {workArea, clientList}},
    {"mutter", {"mutter", "--x11", "--replace", "--sm-disable"}, {}, false, {workArea, clientList}},
    {"kwin_x11", {"kwin_x11", "--replace"}, {{"QT_QPA_PLATFORM", "xcb"}}, false, {clientList}},
};
} // namespace

XSession::XSession()
{
    std::string pattern = (fs::temp_directory_path() / "norvale-e2e-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr)
        throw std::system_error(errno, std::generic_category(), "mkdtemp " + pattern);
    root = pattern;
    home = MakeDir(root + "/home", 0700);
    dataHome = MakeDir(root + "/data", 0700);
    configHome = MakeDir(root + "/config", 0700);
    runtimeDir = MakeDir(root + "/runtime", 0700);
    MakeDir(root + "/cache", 0700);
    MakeDir(root + "/state", 0700);
    MakeDir(root + "/logs", 0700);

    env = CurrentEnvironment();
    if (const auto given = env.find("GDK_SCALE"); given != env.end())
        scale = std::max(1, std::atoi(given->second.c_str()));
    for (const char* name : desktopVariables)
        env.erase(name);
    if (scale > 1)
        env["GDK_SCALE"] = std::to_string(scale);
    env["HOME"] = home;
    env["XDG_DATA_HOME"] = dataHome;
    env["XDG_CONFIG_HOME"] = configHome;
    env["XDG_CACHE_HOME"] = root + "/cache";
    env["XDG_STATE_HOME"] = root + "/state";
    env["XDG_RUNTIME_DIR"] = runtimeDir;
    env["LANG"] = "C.UTF-8";
    // No accessibility bus, no settings daemon and no session bus: a bus address that leads
    // nowhere keeps GLib from finding or starting one.
    env["NO_AT_BRIDGE"] = "1";
    env["GSETTINGS_BACKEND"] = "memory";
    env["DBUS_SESSION_BUS_ADDRESS"] = "unix:path=" + root + "/no-session-bus";
}

XSession::~XSession()
{
    panel.reset();
    trayHost.reset();
    windowManager.reset();
    accessibilityRegistry.reset();
    accessibilityBus.reset();
    // Programs the bus started for the panel (its settings daemon) end with it.
    sessionBus.reset();
    server.reset();
    if (!keepFiles)
    {
        std::error_code ignored;
        fs::remove_all(root, ignored);
    }
}

void XSession::StartDisplay()
{
    // At scale 2 the screen has twice the pixels each way, so that it stays 1280 x 800 in the
    // programs' own pixels, as a laptop's screen does.
    const std::string screenSize =
        std::to_string(1280 * scale) + "x" + std::to_string(800 * scale) + "x24";
    const int start = static_cast<int>(getpid() % displayCount);
    for (int i = 0; i < displayCount; ++i)
    {
        const int number = firstDisplay + (start + i) % displayCount;
        if (DisplayInUse(number))
            continue;
        // With a display number and -displayfd, Xvfb reports that number once it takes
        // clients, or ends when another server holds it.
        auto [xvfb, reported] =
            StartReporting({"Xvfb", ":" + std::to_string(number), "-screen", "0", screenSize,
                            "-nolisten", "tcp", "-noreset", "-displayfd", "3"},
                           env, LogFiles("xvfb"));
        if (!reported.empty())
        {
            server = std::move(xvfb);
            display = ":" + reported;
            env["DISPLAY"] = display;
            return;
        }
        if (xvfb->WaitForExit(1s) == ExitedWith(127))
            throw std::runtime_error("Xvfb cannot be run: is it installed?");
    }
    throw std::runtime_error("no free display for Xvfb");
}

std::vector<std::string> XSession::WindowManagers()
{
    std::vector<std::string> names;
    for (const WindowManager& manager : windowManagers)
        names.push_back(manager.name);
    return names;
}

void XSession::StartWindowManager(const std::string& name)
{
    const auto manager =
        std::find_if(std::begin(windowManagers), std::end(windowManagers),
                     [&](const WindowManager& candidate) { return candidate.name == name; });
    if (manager == std::end(windowManagers))
        throw std::invalid_argument("no window manager named " + name);
    if (manager->needsSessionBus && !sessionBus)
        StartSessionBus();
    // The window manager's own settings (openbox's empty desktop menu) have a folder of their own.
    const std::string wmConfig = root + "/wm-config";
    fs::create_directories(wmConfig + "/openbox");
    std::ofstream(wmConfig + "/openbox/menu.xml") << emptyRootMenu;
    Environment extra = {{"XDG_CONFIG_HOME", wmConfig}};
    for (const auto& [variable, value] : manager->environment)
        extra[variable] = value;
    windowManager = Launch(manager->argv, manager->name, extra);
    // A window manager announces itself before it has set up the screen; a window mapped in
    // between may never be managed, so wait for the properties it sets once it has.
    std::vector<std::string> properties = {"xprop", "-root", "_NET_SUPPORTING_WM_CHECK"};
    properties.insert(properties.end(), manager->readySigns.begin(), manager->readySigns.end());
    const bool managing = WaitUntil(
        [&]
        {
            const CommandResult props = Run(properties);
            return props.Succeeded() && props.out.find("not found") == std::string::npos &&
                   props.out.find("no such atom") == std::string::npos;
        },
        20s);
    if (!managing)
        throw std::runtime_error(name + " did not start on " + display + Ended(*windowManager));
}

void XSession::StartTrayHost()
{
    // Now and then (one start in five when several sessions start at once) trayer creates its
    // panel but never maps it, and waits for ever; a second start then works.
    std::string reason;
    for (int attempt = 0; attempt < 4; ++attempt)
    {
        trayHost = Launch(
            {"trayer", "--edge", "bottom", "--align", "right", "--widthtype", "request"}, "trayer");
        const std::string pid = std::to_string(trayHost->Pid());
        const bool shown = WaitUntil(
            [&]
            {
                return !Run({"xdotool", "search", "--all", "--onlyvisible", "--pid", pid, "--name",
                             "^panel$"})
                            .out.empty();
            },
            4s);
        if (shown)
            return;
        reason = Ended(*trayHost);
        trayHost.reset();
    }
    throw std::runtime_error("trayer did not show its panel on " + display + reason);
}

void XSession::StopTrayHost()
{
    trayHost.reset();
}

pid_t XSession::TrayHostPid() const
{
    return trayHost ? trayHost->Pid() : -1;
}

void XSession::StartSessionBus()
{
    // One a window manager needed is the session's bus already.
    if (sessionBus)
        return;
    std::string address;
    std::tie(sessionBus, address) =
        StartReporting({"dbus-daemon", "--session", "--nofork", "--nopidfile", "--print-address=3"},
                       env, LogFiles("dbus-daemon"));
    if (address.empty())
        throw std::runtime_error("dbus-daemon did not start" + Ended(*sessionBus));
    env["DBUS_SESSION_BUS_ADDRESS"] = address;
}

std::string XSession::StartAccessibilityBus()
{
    std::string address;
    std::tie(accessibilityBus, address) = StartReporting(
        {"dbus-daemon", "--config-file=/usr/share/defaults/at-spi2/accessibility.conf", "--nofork",
         "--nopidfile", "--print-address=3"},
        env, LogFiles("at-spi-bus"));
    if (address.empty())
        throw std::runtime_error("the accessibility bus did not start" + Ended(*accessibilityBus));
    env["AT_SPI_BUS_ADDRESS"] = address;
    env.erase("NO_AT_BRIDGE");
    accessibilityRegistry = Launch({"/usr/libexec/at-spi2-registryd"}, "at-spi2-registryd");
    // A program registers with the registry as it starts: one started before would go unseen.
    const bool ready = WaitUntil(
        [&]
        {
            return Run({"gdbus", "call", "--address", address, "--dest", "org.freedesktop.DBus",
                        "--object-path", "/org/freedesktop/DBus", "--method",
                        "org.freedesktop.DBus.NameHasOwner", "org.a11y.atspi.Registry"})
                       .out.find("true") != std::string::npos;
        },
        10s);
    if (!ready)
        throw std::runtime_error("the accessibility registry did not start" +
                                 Ended(*accessibilityRegistry));
    return address;
}

std::vector<std::string> XSession::Panels()
{
    return {"xfce4-panel", "lxqt-panel"};
}

void XSession::StartPanel(const std::string& name)
{
    if (name == "xfce4-panel")
    {
        const std::string channels = configHome + "/xfce4/xfconf/xfce-perchannel-xml";
        fs::create_directories(channels);
        std::ofstream(channels + "/xfce4-panel.xml") << panelConfig;
    }
    else if (name == "lxqt-panel")
    {
        fs::create_directories(configHome + "/lxqt");
        std::ofstream(configHome + "/lxqt/panel.conf") << lxqtPanelConfig;
    }
    else
        throw std::invalid_argument("no panel named " + name);
    panel = Launch({name}, name, {{"QT_QPA_PLATFORM", "xcb"}});
    // The panel hosts StatusNotifierItems once its watcher reports the notification area.
    const bool hosting = WaitUntil(
        [this]
        {
            return Run({"gdbus", "call", "--session", "-d", "org.kde.StatusNotifierWatcher", "-o",
                        "/StatusNotifierWatcher", "-m", "org.freedesktop.DBus.Properties.Get",
                        "org.kde.StatusNotifierWatcher", "IsStatusNotifierHostRegistered"})
                       .out.find("true") != std::string::npos;
        },
        20s);
    if (!hosting)
        throw std::runtime_error(name + " hosts no StatusNotifierItems on " + display +
                                 Ended(*panel));
}

void XSession::StopPanel()
{
    panel.reset();
}

pid_t XSession::PanelPid() const
{
    return panel ? panel->Pid() : -1;
}

CommandResult XSession::Run(const std::vector<std::string>& argv,
                            std::chrono::milliseconds timeout) const
{
    return RunCommand(argv, env, timeout);
}

std::unique_ptr<ChildProcess> XSession::Launch(const std::vector<std::string>& argv,
                                               const std::string& name,
                                               const Environment& extra) const
{
    return std::make_unique<ChildProcess>(argv, EnvWith(extra), LogFiles(name));
}

ChildProcess::Options XSession::LogFiles(const std::string& name) const
{
    ChildProcess::Options files;
    files.stdoutPath = LogPath(name, "out");
    files.stderrPath = LogPath(name, "err");
    return files;
}

Environment XSession::EnvWith(const Environment& extra) const
{
    Environment result = env;
    for (const auto& [variable, value] : extra)
        result[variable] = value;
    return result;
}

std::string XSession::LogPath(const std::string& name, const std::string& suffix) const
{
    // A second program of the same name gets a numbered log of its own.
    std::string path = root + "/logs/" + name + "." + suffix;
    for (int i = 2; fs::exists(path); ++i)
        path = root + "/logs/" + name + "-" + std::to_string(i) + "." + suffix;
    return path;
}

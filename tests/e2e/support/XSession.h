#pragma once

#include "Process.h"

#include <chrono>
#include <memory>
#include <string>
#include <vector>

/// A private X session for one test: an X server and, on request, the openbox window manager and
/// the trayer tray host, with a home and XDG directories of its own, so that nothing a test does
/// reaches the user's display or notes. What it starts is ended by PID when it goes; its
/// directories are removed then, unless kept.
class XSession
{
public:
    XSession();
    ~XSession();
    XSession(const XSession&) = delete;
    XSession& operator=(const XSession&) = delete;

    /// Starts Xvfb (1280 x 800 logical pixels, 24 bits) on a free display and waits until it
    /// takes clients.
    void StartDisplay();
    /// The window managers a session can run, each started as its desktop starts it on X11:
    /// openbox (LXDE, LXQt), xfwm4 (XFCE), marco (MATE), metacity (GNOME Flashback), mutter
    /// (GNOME on X11), kwin_x11 (KDE Plasma).
    static std::vector<std::string> WindowManagers();
    /// Starts a window manager of WindowManagers(), openbox unless named, and waits until it
    /// manages the screen. One that needs a session bus gets one.
    void StartWindowManager(const std::string& name = "openbox");
    /// Starts trayer at the bottom right of the screen and waits until its panel shows.
    void StartTrayHost();
    void StopTrayHost();
    /// The PID of the tray host, or -1 when none runs.
    pid_t TrayHostPid() const;
    /// Starts a private D-Bus session bus, unless one runs already; programs started
    /// afterwards use it.
    void StartSessionBus();
    /// Starts a private accessibility bus with its registry, and lets the programs started
    /// afterwards speak to assistive technology on it; returns its address.
    std::string StartAccessibilityBus();
    /// The panels a session can run that host StatusNotifierItems: xfce4-panel (GTK) and
    /// lxqt-panel (Qt, with a D-Bus menu reader of its own).
    static std::vector<std::string> Panels();
    /// Starts a panel of Panels(), xfce4-panel unless named, on the session bus: one panel along
    /// the top of the screen holding only its notification area, and waits until it hosts
    /// StatusNotifierItems.
    void StartPanel(const std::string& name = "xfce4-panel");
    void StopPanel();
    /// The PID of the panel, or -1 when it does not run.
    pid_t PanelPid() const;

    /// The display name, ":N".
    const std::string& Display() const { return display; }
    const std::string& Root() const { return root; }
    const std::string& Home() const { return home; }
    const std::string& DataHome() const { return dataHome; }
    const std::string& ConfigHome() const { return configHome; }
    const std::string& RuntimeDir() const { return runtimeDir; }
    /// How many screen pixels the session's GTK programs draw for one of their own: GDK_SCALE of
    /// the test's own environment (1 when unset), handed to the programs the session starts.
    int Scale() const { return scale; }
    /// The environment of every program that runs in the session.
    const Environment& Env() const { return env; }
    /// The session's environment with `extra` added or replacing its variables.
    Environment EnvWith(const Environment& extra) const;

    /// Runs a command in the session to its end (see RunCommand).
    CommandResult Run(const std::vector<std::string>& argv,
                      std::chrono::milliseconds timeout = std::chrono::seconds(10)) const;
    /// Starts a program of the session in the background with `extra` added to its environment.
    /// Its output goes to files named after `name` in the session's log folder.
    std::unique_ptr<ChildProcess> Launch(const std::vector<std::string>& argv,
                                         const std::string& name,
                                         const Environment& extra = {}) const;
    /// A fresh file in the session's log folder: <name>.<suffix>, numbered when taken.
    std::string LogPath(const std::string& name, const std::string& suffix) const;
    /// Options that send a program's output to fresh <name>.out and <name>.err log files.
    ChildProcess::Options LogFiles(const std::string& name) const;
    /// Keeps the session's directories (logs, data file, screenshots) after it ends.
    void KeepFiles() { keepFiles = true; }

private:
    std::string root;
    std::string home;
    std::string dataHome;
    std::string configHome;
    std::string runtimeDir;
    std::string display;
    Environment env;
    int scale = 1;
    std::unique_ptr<ChildProcess> server;
    std::unique_ptr<ChildProcess> windowManager;
    std::unique_ptr<ChildProcess> trayHost;
    std::unique_ptr<ChildProcess> sessionBus;
    std::unique_ptr<ChildProcess> accessibilityBus;
    std::unique_ptr<ChildProcess> accessibilityRegistry;
    std::unique_ptr<ChildProcess> panel;
    bool keepFiles = false;
};

#pragma once

#include "Desktop.h"

#include <chrono>
#include <optional>
#include <vector>

/// The items of the tray icon's menu, numbered by their place among the items (separators do not
/// count), which is also how many Down presses select them.
enum class TrayMenuItem
{
    NewSticky = 1,
    AllNotes,
    HideAll,
    DefaultFont,
    AutoStart,
    Help,
    About,
    Exit,
};

/// How many items the tray menu holds (separators aside).
constexpr size_t trayMenuItemCount = 8;

/// Whether each of the items of an open tray menu shows a check mark, read from the
/// menu's pixels; any host's GTK menu of these items reads alike.
std::vector<bool> ReadMenuCheckMarks(const Image& menu);

/// The tray icon of one process, as the tray host shows it, and its popup menu.
class Tray
{
public:
    Tray(const Desktop& desktop, pid_t pid) : desktop(desktop), pid(pid) {}

    /// The icon's window, embedded in the tray host; nothing while it is not there.
    std::optional<WindowInfo> Icon() const;
    bool WaitForIcon(std::chrono::milliseconds timeout = std::chrono::seconds(10)) const;

    /// A press of the left button on the icon.
    void Click() const;
    /// A press of the middle button on the icon.
    void MiddleClick() const;
    /// Two presses of the left button within the double-click time.
    void DoubleClick() const;
    /// Opens the menu with the right button; nothing when no menu shows.
    std::optional<WindowInfo> OpenMenu() const;
    /// Opens the menu and closes it again: the process pops it up only once it has handled the
    /// input sent before.
    void OpenAndCloseMenu() const;
    /// Opens the menu and chooses the item with the keyboard; returns once the menu is gone.
    void Choose(TrayMenuItem item) const;
    /// Whether each of the items shows a check mark, read from the open menu's pixels.
    std::vector<bool> CheckMarks() const;
    bool IsChecked(TrayMenuItem item) const;

private:
    WindowInfo RequireIcon() const;
    WindowInfo RequireMenu() const;
    void CloseMenu(const WindowInfo& menu) const;

    const Desktop& desktop;
    pid_t pid;
};

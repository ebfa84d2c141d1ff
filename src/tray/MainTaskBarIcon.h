#pragma once

#include <wx/event.h>
#include <wx/taskbar.h>

#include "tray/TrayActions.h"

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class TrayProtocolSwitch;
class wxMenu;

enum
{
    ID_NEW_STICKY = 10001,
    ID_HIDE_ALL,
    ID_DEFAULT_FONT,
    ID_AUTO_START,
    ID_HELP,
    ID_ABOUT,
    ID_EXIT,
    ID_ALL_NOTES
};

/// The notification-area icon: clicks raise or make notes, its menu holds the global commands.
/// It shows as a StatusNotifierItem where the desktop hosts those, as an XEmbed icon otherwise;
/// either way the same handlers below run.
class MainTaskBarIcon : public wxTaskBarIcon
{
public:
    using Clock = std::function<std::chrono::steady_clock::time_point()>;

    /// An icon that asks the application through `actions`; `clock` times the presses that make
    /// a double-click where the toolkit gives no time.
    explicit MainTaskBarIcon(TrayActions actions, Clock clock = &std::chrono::steady_clock::now);
    ~MainTaskBarIcon() override;

    bool SetIcon(const wxBitmapBundle& icon, const wxString& tooltip = wxString()) override;
    /// Gives the icon a new tooltip.
    void SetTooltip(const wxString& tooltip);
    /// Whether a tray host of either kind is there to show the icon.
    bool IsShown() const;
    /// Whether the icon has found out which kind of tray the desktop has, if any; until then
    /// IsShown() says nothing about the desktop.
    bool IsTrayKnown() const;
    wxMenu* CreatePopupMenu() override;
    /// Pops up the icon's menu at the pointer. A menu that is open already closes first and
    /// the new one follows, so that there is never more than one.
    void ShowMenu();
    /// Closes the icon's menu; true when one was open, whose loop returns at its next turn.
    bool CloseMenu();

    /// Adds or removes the per-user autostart entry.
    static void SetAutoStart(bool enable);

    // The tray's commands, the same from either protocol.
    using PressTime = std::chrono::steady_clock::time_point;
    /// A press on the icon at `at`: raises the notes, and makes a new one when it is the second
    /// press of a double-click. `at` is when the press happened, not when it is handled (the
    /// first press of a double-click may keep the program busy past the second), on a clock
    /// that every press of one kind of tray shares.
    void Press(PressTime at);
    /// A double-click on the icon: a new note.
    void DoubleClick();
    /// Whether the menu's command `id` can run now: while a modal dialog runs, those that
    /// would need the notes or open a window cannot.
    bool IsCommandAvailable(int id) const;
    /// Runs the menu's command `id` when it is available; false when it is not.
    bool RunCommand(int id);

    void OnTrayLeftDClick(wxTaskBarIconEvent& event);
    void OnTrayLeftDown(wxTaskBarIconEvent& event);
    void OnTrayMenu(wxTaskBarIconEvent& event);
    void OnMenuNewSticky(wxCommandEvent& event);
    void OnMenuAllNotes(wxCommandEvent& event);
    void OnMenuHideAll(wxCommandEvent& event);
    void OnMenuDefaultFont(wxCommandEvent& event);
    void OnMenuAutoStart(wxCommandEvent& event);
    void OnMenuHelp(wxCommandEvent& event);
    void OnMenuAbout(wxCommandEvent& event);
    void OnMenuExit(wxCommandEvent& event);
    void OnUpdateHideAll(wxUpdateUIEvent& event);
    void OnUpdateAutoStart(wxUpdateUIEvent& event);

private:
    // The commands of the menu.
    void NewSticky();
    void ToggleHideAll();
    void ChooseDefaultFont();
    void ToggleAutoStart();
    void ShowHelp();
    void ShowAbout();
    void Exit();

    TrayActions actions;
    Clock clock;
    // GTK reports every press as a plain press, so the second of two quick presses is the
    // double-click. Nothing while the next press starts a new click.
    std::optional<PressTime> lastPress;
    /// The menu popped up by ShowMenu, while it is open.
    wxMenu* openMenu = nullptr;
    /// ShowMenu was asked again while a menu was open.
    bool showAgain = false;
    std::unique_ptr<TrayProtocolSwitch> protocols;
};

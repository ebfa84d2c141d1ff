#pragma once

#include "tray/TrayActions.h"

#include <wx/dialog.h>
#include <wx/frame.h>
#include <wx/timer.h>
#include <wx/weakref.h>

#include <functional>
#include <memory>

class MainTaskBarIcon;
class MonitorWatch;
class Notices;

/// The hidden frame that anchors the program: it owns the tray icon and what tells the user of
/// the notes file, watches the monitors and the tray, and ends the program when it goes. What it
/// sees it tells the application, which it never reaches for.
class MainWindow : public wxFrame
{
public:
    /// What the main window tells the application.
    struct Events
    {
        /// The program ends: the notes are saved and go (the window is still whole).
        std::function<void()> ending;
        /// There is no tray, through which hidden notes could come back: every note shows.
        std::function<void()> showEveryNote;
        /// The monitors changed.
        std::function<void()> monitorsChanged;
        /// The place of the note in use, if any (else an empty rectangle).
        std::function<wxRect()> busyNote;
    };

    /// A missing tray counts as none at all `trayWaitMs` after the start: a panel started at
    /// log-on may come up after Norvale.
    MainWindow(const wxString& title, TrayActions trayActions, Events events, int trayWaitMs);
    ~MainWindow() override;

    /// How often, from then on, the tray is looked at again while that matters: while the icon
    /// has not yet found out which tray the desktop has, and while the user is being told that
    /// there is none.
    static constexpr int trayRecheckMs = 1000;

    std::unique_ptr<MainTaskBarIcon> taskBarIcon;
    /// What the user is told of the notes file, while the program runs.
    std::unique_ptr<Notices> notices;
    std::unique_ptr<MonitorWatch> monitorWatch;

private:
    void OnTrayWait(wxTimerEvent& event);
    void TellThereIsNoTray();

    Events events;
    wxTimer trayWait;
    /// The message that there is no tray, while it is open.
    wxWeakRef<wxDialog> noTrayBox;
    bool toldThereIsNoTray = false;
};

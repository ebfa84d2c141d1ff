#pragma once

#include <wx/dialog.h>
#include <wx/frame.h>
#include <wx/timer.h>
#include <wx/weakref.h>

#include <memory>

class MainTaskBarIcon;
class MonitorWatch;
class Notices;
class NotesFileWatch;

/// The hidden frame that anchors the program: it owns the tray icon, loads the notes when
/// it is built, keeps them within reach when the monitors change and saves them when it goes.
class MainWindow : public wxFrame
{
public:
    explicit MainWindow(const wxString& title);
    ~MainWindow() override;

    /// How long after the start a missing tray counts as none at all: a panel started at
    /// log-on may come up after Norvale.
    static constexpr int trayWaitMs = 10000;
    /// How often, from then on, the tray is looked at again while that matters: while the icon
    /// has not yet found out which tray the desktop has, and while the user is being told that
    /// there is none.
    static constexpr int trayRecheckMs = 1000;

    std::unique_ptr<MainTaskBarIcon> taskBarIcon;
    /// What the user is told of the notes file, while the program runs.
    std::unique_ptr<Notices> notices;
    std::unique_ptr<MonitorWatch> monitorWatch;
    std::unique_ptr<NotesFileWatch> notesFileWatch;

private:
    void OnTrayWait(wxTimerEvent& event);
    void TellThereIsNoTray();

    wxTimer trayWait;
    /// The message that there is no tray, while it is open.
    wxWeakRef<wxDialog> noTrayBox;
    bool toldThereIsNoTray = false;
};

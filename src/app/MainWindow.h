#pragma once

#include <wx/frame.h>
#include <wx/timer.h>

#include <memory>

class MainTaskBarIcon;
class MonitorWatch;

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

    std::unique_ptr<MainTaskBarIcon> taskBarIcon;
    std::unique_ptr<MonitorWatch> monitorWatch;

private:
    void OnTrayWait(wxTimerEvent& event);

    wxTimer trayWait;
};

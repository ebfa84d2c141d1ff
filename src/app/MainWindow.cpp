#include "app/MainWindow.h"

#include "app/Notices.h"
#include "dialogs/NoTrayBox.h"
#include "images/note16.xpm.h"
#include "images/note32.xpm.h"
#include "platform/Monitors.h"
#include "tray/MainTaskBarIcon.h"

#include <wx/bitmap.h>
#include <wx/bmpbndl.h>

namespace
{
const char* const trayTooltip = "Double-click for new Sticky";
}

MainWindow::MainWindow(const wxString& title, TrayActions trayActions, Events events,
                       int trayWaitMs)
    : wxFrame(nullptr, wxID_ANY, title, wxDefaultPosition, wxDefaultSize, wxDEFAULT_FRAME_STYLE,
              "frame"),
      events(std::move(events))
{
    taskBarIcon = std::make_unique<MainTaskBarIcon>(std::move(trayActions));
    // Both sizes of the note: a StatusNotifierItem host may show the icon larger than 16 pixels.
    taskBarIcon->SetIcon(
        wxBitmapBundle::FromBitmaps(wxBitmap(note16_xpm), wxBitmap(note32_xpm)), trayTooltip);
    notices = std::make_unique<Notices>(
        // The latest message stays where the user looks for Norvale.
        [this](const wxString& latest)
        { taskBarIcon->SetTooltip(wxString(trayTooltip) + "\n\n" + latest); },
        this->events.busyNote);
    trayWait.Bind(wxEVT_TIMER, &MainWindow::OnTrayWait, this);
    trayWait.StartOnce(trayWaitMs);
    monitorWatch = std::make_unique<MonitorWatch>(this->events.monitorsChanged);
}

MainWindow::~MainWindow()
{
    if (noTrayBox)
        noTrayBox->Destroy();
    notices.reset();
    events.ending();
    taskBarIcon.reset();
}

void MainWindow::OnTrayWait(wxTimerEvent&)
{
    if (taskBarIcon->IsShown())
    {
        // A panel came after all: the message's advice no longer holds.
        if (noTrayBox)
            noTrayBox->Destroy();
        return;
    }
    // A slow start (a busy machine, many notes) may not have asked the session bus yet.
    if (!taskBarIcon->IsTrayKnown())
    {
        trayWait.StartOnce(trayRecheckMs);
        return;
    }
    if (!toldThereIsNoTray)
        TellThereIsNoTray();
    if (noTrayBox)
        trayWait.StartOnce(trayRecheckMs);
}

void MainWindow::TellThereIsNoTray()
{
    toldThereIsNoTray = true;
    // Without a tray the notes are all there is of Norvale: hidden ones could never come back.
    events.showEveryNote();
    noTrayBox = new NoTrayBox();
    noTrayBox->Show();
}

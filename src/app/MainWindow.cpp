#include "app/MainWindow.h"

#include "app/MainApp.h"
#include "app/NotesFile.h"
#include "app/NotesFileWatch.h"
#include "app/Notices.h"
#include "note/Note.h"
#include "dialogs/NoTrayBox.h"
#include "images/note16.xpm.h"
#include "images/note32.xpm.h"
#include "platform/Monitors.h"
#include "storage/DataFileStore.h"
#include "tray/MainTaskBarIcon.h"

#include <wx/bitmap.h>
#include <wx/bmpbndl.h>

namespace
{
const char* const trayTooltip = "Double-click for new Sticky";
}

MainWindow::MainWindow(const wxString& title)
    : wxFrame(nullptr, wxID_ANY, title, wxDefaultPosition, wxDefaultSize, wxDEFAULT_FRAME_STYLE,
              "frame")
{
    // The start's messages about the notes file, told while this is being built, reach it.
    wxGetApp().MainWindowCreated(this);
    taskBarIcon = std::make_unique<MainTaskBarIcon>(wxGetApp());
    // Both sizes of the note: a StatusNotifierItem host may show the icon larger than 16 pixels.
    taskBarIcon->SetIcon(
        wxBitmapBundle::FromBitmaps(wxBitmap(note16_xpm), wxBitmap(note32_xpm)), trayTooltip);
    notices = std::make_unique<Notices>(
        // The latest message stays where the user looks for Norvale.
        [this](const wxString& latest)
        { taskBarIcon->SetTooltip(wxString(trayTooltip) + "\n\n" + latest); },
        []
        {
            for (Note* note : wxGetApp().notes)
                if (note->IsActive())
                    return wxRect(note->GetPlace(), note->GetSize());
            return wxRect();
        });
    LoadNotes();
    MainApp& app = wxGetApp();
    if (app.store->SavesIntoDataFile())
        notesFileWatch = std::make_unique<NotesFileWatch>(*app.store);
    trayWait.Bind(wxEVT_TIMER, &MainWindow::OnTrayWait, this);
    trayWait.StartOnce(trayWaitMs);
    monitorWatch = std::make_unique<MonitorWatch>([] { wxGetApp().BringNotesWithinReach(); });
}

MainWindow::~MainWindow()
{
    if (noTrayBox)
        noTrayBox->Destroy();
    MainApp& app = wxGetApp();
    notices.reset();
    app.Changed(Change::Exit);
    taskBarIcon.reset();
    app.DestroyAllNotes();
    app.MainWindowDestroyed();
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
    MainApp& app = wxGetApp();
    if (app.hideAll)
        app.ToggleHideAll();
    noTrayBox = new NoTrayBox();
    noTrayBox->Show();
}

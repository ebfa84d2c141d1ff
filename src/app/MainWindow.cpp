#include "app/MainWindow.h"

#include "app/MainApp.h"
#include "images/note16.xpm.h"
#include "images/note32.xpm.h"
#include "platform/Monitors.h"
#include "storage/NoteStorage.h"
#include "tray/MainTaskBarIcon.h"

#include <wx/bitmap.h>
#include <wx/bmpbndl.h>
#include <wx/msgdlg.h>

namespace
{
const char* const noTrayMessage =
    "Norvale found no notification area (system tray) on this desktop, so its icon cannot be "
    "shown. Your notes stay on the screen.\n\n"
    "Norvale's icon shows in any panel with a notification area: KDE Plasma, XFCE, LXQt, MATE, "
    "Cinnamon and most others. Stock GNOME has none: install and turn on the \"AppIndicator and "
    "KStatusNotifierItem Support\" extension, then start Norvale again.";
} // namespace

MainWindow::MainWindow(const wxString& title)
    : wxFrame(nullptr, wxID_ANY, title, wxDefaultPosition, wxDefaultSize, wxDEFAULT_FRAME_STYLE,
              "frame")
{
    taskBarIcon = std::make_unique<MainTaskBarIcon>();
    // Both sizes of the note: a StatusNotifierItem host may show the icon larger than 16 pixels.
    taskBarIcon->SetIcon(
        wxBitmapBundle::FromBitmaps(wxBitmap(note16_xpm), wxBitmap(note32_xpm)),
        "Double-click for new Sticky");
    LoadNotes();
    trayWait.Bind(wxEVT_TIMER, &MainWindow::OnTrayWait, this);
    trayWait.StartOnce(trayWaitMs);
    monitorWatch = std::make_unique<MonitorWatch>([] { wxGetApp().BringNotesWithinReach(); });
}

MainWindow::~MainWindow()
{
    SaveNotes();
    taskBarIcon.reset();
    wxGetApp().DestroyAllNotes();
}

void MainWindow::OnTrayWait(wxTimerEvent&)
{
    if (taskBarIcon->IsShown())
        return;
    // Without a tray the notes are all there is of Norvale: hidden ones could never come back.
    MainApp& app = wxGetApp();
    if (app.hideAll)
        app.ToggleHideAll();
    wxMessageBox(noTrayMessage, "Norvale", wxOK | wxCENTRE | wxICON_INFORMATION);
}

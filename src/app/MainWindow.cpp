#include "app/MainWindow.h"

#include "app/MainApp.h"
#include "images/note16.xpm.h"
#include "platform/Monitors.h"
#include "storage/NoteStorage.h"
#include "tray/MainTaskBarIcon.h"

#include <wx/bmpbndl.h>
#include <wx/icon.h>

#include <cstdio>

MainWindow::MainWindow(const wxString& title)
    : wxFrame(nullptr, wxID_ANY, title, wxDefaultPosition, wxDefaultSize, wxDEFAULT_FRAME_STYLE,
              "frame")
{
    taskBarIcon = std::make_unique<MainTaskBarIcon>();
    if (!wxTaskBarIcon::IsAvailable())
        std::fputs("norvale: no notification area (system tray) is running; the icon will "
                   "appear once one starts.\n",
                   stderr);
    taskBarIcon->SetIcon(wxIcon(note16_xpm), "Double-click for new Sticky");
    LoadNotes();
    monitorWatch = std::make_unique<MonitorWatch>([] { wxGetApp().BringNotesWithinReach(); });
}

MainWindow::~MainWindow()
{
    SaveNotes();
    taskBarIcon.reset();
    wxGetApp().DestroyAllNotes();
}

#include "app/MainWindow.h"

#include "app/MainApp.h"
#include "images/note16.xpm.h"
#include "images/note32.xpm.h"
#include "storage/NoteStorage.h"
#include "tray/MainTaskBarIcon.h"

#include <wx/bitmap.h>
#include <wx/bmpbndl.h>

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
}

MainWindow::~MainWindow()
{
    SaveNotes();
    taskBarIcon.reset();
    wxGetApp().DestroyAllNotes();
}

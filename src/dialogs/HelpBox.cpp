#include "dialogs/HelpBox.h"

#include "dialogs/HelpPage.h"
#include "images/note16.xpm.h"
#include "platform/InitialPlacement.h"

#include <wx/html/htmlwin.h>
#include <wx/icon.h>

// Without a parent the help window is not kept above the program's other windows and has a
// taskbar entry of its own, like any document the user reads beside their work.
HelpBox::HelpBox(wxWindow* /*parent*/, const wxString& title)
    : wxDialog(nullptr, wxID_ANY, title, wxPoint(0, 0), wxSize(450, 460),
               wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX | wxMINIMIZE_BOX | wxMAXIMIZE_BOX |
                   wxRESIZE_BORDER,
               "dialog")
{
    Centre(wxBOTH);
    KeepInitialPlacement(*this);
    Bind(wxEVT_CLOSE_WINDOW, &HelpBox::OnClose, this);
    Bind(wxEVT_CHAR_HOOK, &HelpBox::OnCharHook, this);
    SetIcon(wxIcon(note16_xpm));

    // As the only child, the view fills the client area and follows every resize.
    auto* view = new wxHtmlWindow(this, wxID_ANY, wxPoint(0, 0), wxSize(442, 432),
                                  wxHW_SCROLLBAR_AUTO, "htmlWindow");
    view->SetPage(HelpPageText());
}

void HelpBox::OnCharHook(wxKeyEvent& event)
{
    // A dialog closes with Escape only through a Cancel button, and the help window has none.
    if (event.GetKeyCode() == WXK_ESCAPE && event.GetModifiers() == wxMOD_NONE)
        Close();
    else
        event.Skip();
}

void HelpBox::OnClose(wxCloseEvent&)
{
    Destroy();
}

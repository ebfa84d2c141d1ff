#pragma once

#include <wx/dialog.h>

/// Tells the user that the desktop has no notification area, so that Norvale's icon cannot show.
/// A window of its own rather than a modal box: the program goes on meanwhile, and whoever opened
/// it can close it once a tray shows the icon after all. It destroys itself when closed.
class NoTrayBox : public wxDialog
{
public:
    NoTrayBox();

private:
    void OnOk(wxCommandEvent& event);
    void OnClose(wxCloseEvent& event);
};

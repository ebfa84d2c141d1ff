#pragma once

#include <wx/dialog.h>

class wxTextCtrl;

/// Tells the user what happened to their notes file while they were busy with something else
/// (a version from another machine that could not be read, a save that failed), where no
/// desktop notification can. It shows without taking the keyboard, in the corner of the screen
/// farthest from the note in use, and gathers every later message until it is closed, when it
/// destroys itself.
class NoticeBox : public wxDialog
{
public:
    NoticeBox();

    /// Adds `message` below the earlier ones.
    void Add(const wxString& message);
    /// Shows the box, without activating it, away from `busy` (screen coordinates; empty when
    /// no note is in use).
    void ShowAwayFrom(const wxRect& busy);

private:
    void OnOk(wxCommandEvent& event);
    void OnClose(wxCloseEvent& event);

    wxTextCtrl* messages = nullptr;
};

#pragma once

#include <wx/dialog.h>

/// The resizable, modeless help window: an HTML view of the built-in help page. It deletes
/// itself when closed.
class HelpBox : public wxDialog
{
public:
    /// `parent` is not used: the help window is a window of its own.
    HelpBox(wxWindow* parent, const wxString& title);

    /// Having no parent, an open help window would otherwise keep the program running after
    /// Exit has closed the main window; it closes with the program instead.
    bool ShouldPreventAppExit() const override { return false; }

private:
    void OnCharHook(wxKeyEvent& event);
    void OnClose(wxCloseEvent& event);
};

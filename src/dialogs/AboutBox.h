#pragma once

#include <wx/dialog.h>

/// The modeless About box: the note picture, name, version, rights notice and a link to
/// Norvale's web site. It deletes itself when closed.
class AboutBox : public wxDialog
{
public:
    AboutBox(wxWindow* parent, const wxString& title);

private:
    void OnClose(wxCloseEvent& event);
    /// A press anywhere but on the link: lets a release over the link reach it.
    void OnLeftDown(wxMouseEvent& event);
    void OnLinkLeftUp(wxMouseEvent& event);
    void OnLinkKeyDown(wxKeyEvent& event);
    /// Opens the web site in the user's browser and closes the box.
    void FollowLink();
};

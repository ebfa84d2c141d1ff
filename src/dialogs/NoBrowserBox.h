#pragma once

#include <wx/dialog.h>

/// Says that no web browser could be started, with the web address in a field the user can
/// select and copy into a browser of their own.
class NoBrowserBox : public wxDialog
{
public:
    NoBrowserBox(wxWindow* parent, const wxString& address);
};

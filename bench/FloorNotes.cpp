// The floor that Norvale's start-up is measured against: what any program that shows N coloured
// notes must do, and nothing more (see FloorWindows.h), with a tray icon. It looks the layout
// direction up once, as Norvale does, not for every window.   floor_notes N [CHILDREN]
// CHILDREN (default 0) gives every frame that many plain windows that the program draws
// itself, to set what a note's own windows cost against (see FloorChild).
#include "FloorWindows.h"
#include "images/note16.xpm.h"
#include "images/note32.xpm.h"

#include <wx/app.h>
#include <wx/bmpbndl.h>
#include <wx/taskbar.h>

namespace
{
class FloorApp : public wxApp
{
public:
    bool OnInit() override
    {
        long count = 1;
        if (argc > 1)
            argv[1].ToLong(&count);
        long children = 0;
        if (argc > 2)
            argv[2].ToLong(&children);
        tray = new wxTaskBarIcon;
        tray->SetIcon(wxBitmapBundle::FromBitmaps(wxBitmap(note16_xpm), wxBitmap(note32_xpm)),
                      "Floor");
        BuildFloorNotes(static_cast<int>(count), static_cast<int>(children));
        return true;
    }

    wxLayoutDirection GetLayoutDirection() const override
    {
        if (layoutDirection == wxLayout_Default)
            layoutDirection = wxApp::GetLayoutDirection();
        return layoutDirection;
    }

private:
    wxTaskBarIcon* tray = nullptr;
    mutable wxLayoutDirection layoutDirection = wxLayout_Default;
};
} // namespace

wxIMPLEMENT_APP(FloorApp);

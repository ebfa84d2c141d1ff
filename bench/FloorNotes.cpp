// The floor that Norvale's start-up is measured against: what any program that shows N coloured
// notes must do, and nothing more. N borderless frames at the notes' places, each with one
// multi-line text control holding the note's text in its colours and font, and a tray icon.
// It takes the care Norvale takes where the toolkit would do needless work for every window:
// the frame's default attributes and the layout direction are looked up once, not per window
// and paint, and a borderless frame does not wait for the window manager's frame report before
// it shows.   floor_notes N
#include "BenchNotes.h"
#include "images/note16.xpm.h"
#include "images/note32.xpm.h"
#include "platform/BorderlessSize.h"

#include <wx/app.h>
#include <wx/bmpbndl.h>
#include <wx/frame.h>
#include <wx/taskbar.h>
#include <wx/textctrl.h>

namespace
{
class FloorFrame : public wxFrame
{
public:
    FloorFrame(const wxRect& rect)
        : wxFrame(nullptr, wxID_ANY, "Floor", rect.GetPosition(), rect.GetSize(),
                  wxNO_BORDER | wxFRAME_NO_TASKBAR)
    {
    }

    wxVisualAttributes GetDefaultAttributes() const override
    {
        static const wxVisualAttributes attributes = wxFrame::GetDefaultAttributes();
        return attributes;
    }
};

class FloorApp : public wxApp
{
public:
    bool OnInit() override
    {
        long count = 1;
        if (argc > 1)
            argv[1].ToLong(&count);
        tray = new wxTaskBarIcon;
        tray->SetIcon(wxBitmapBundle::FromBitmaps(wxBitmap(note16_xpm), wxBitmap(note32_xpm)),
                      "Floor");
        const wxColour colour(255, 255, 192);
        const wxFont font(wxFontInfo(10).FaceName("Sans"));
        for (int i = 0; i < count; ++i)
        {
            const wxRect rect = BenchNoteRect(i);
            auto* frame = new FloorFrame(rect);
            KeepBorderlessSize(*frame);
            frame->SetBackgroundColour(colour);
            // Not skipped: a frame stretches its only child over its client area, and the text
            // is to stand where Norvale's stands.
            frame->Bind(wxEVT_SIZE, [](wxSizeEvent&) {});
            auto* text = new wxTextCtrl(frame, wxID_ANY, wxEmptyString, wxPoint(5, 22),
                                        wxSize(rect.width - 10, rect.height - 27),
                                        wxTE_MULTILINE | wxNO_BORDER);
            // The control's own colours and font, as a note sets them: wx's default style for
            // text would tag every insertion.
            text->wxControl::SetBackgroundColour(colour);
            text->wxControl::SetFont(font);
            text->wxControl::SetForegroundColour(*wxBLACK);
            text->ChangeValue(BenchNoteText(i));
            frame->Show();
        }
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

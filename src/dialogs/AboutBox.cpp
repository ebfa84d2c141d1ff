#include "dialogs/AboutBox.h"

#include "app/ProgramInfo.h"
#include "controls/ColorButton.h"
#include "controls/FlatPaint.h"
#include "dialogs/NoBrowserBox.h"
#include "images/note32.xpm.h"
#include "platform/AssistiveTech.h"

#include <wx/app.h>
#include <wx/bitmap.h>
#include <wx/dcmemory.h>
#include <wx/font.h>
#include <wx/log.h>
#include <wx/settings.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>
#include <wx/utils.h>

#include <initializer_list>

namespace
{
const wxString webAddress = "https://norvale.app";
// Room for the window icon, three caption buttons and the gaps around them.
constexpr int captionControlsWidth = 112;
} // namespace

AboutBox::AboutBox(wxWindow* parent, const wxString& title)
    : wxDialog(parent, wxID_ANY, title, wxPoint(0, 0), wxSize(200, 185), wxDEFAULT_DIALOG_STYLE,
               "dialog")
{
    // Centred before the content is laid out: the fitted box keeps this top-left corner.
    Centre(wxBOTH | wxCENTRE_ON_SCREEN);
    Bind(wxEVT_CLOSE_WINDOW, &AboutBox::OnClose, this);

    // One font object serves every text; each keeps the size it had when it was set.
    wxFont font(14, wxFONTFAMILY_SWISS, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_NORMAL, false,
                wxEmptyString);
    auto* name = new wxStaticText(this, wxID_ANY, "Norvale", wxDefaultPosition, wxDefaultSize,
                                  wxALIGN_CENTRE, "staticText");
    name->SetFont(font);

    auto* picture = new wxStaticBitmap(this, wxID_ANY, wxBitmap(note32_xpm), wxPoint(18, 18),
                                       wxSize(32, 32), 0, "staticBitmap");

    font.SetPointSize(8);
    auto* version =
        new wxStaticText(this, wxID_ANY, wxString("Version ") + programVersion, wxDefaultPosition,
                         wxDefaultSize, wxALIGN_CENTRE | wxST_NO_AUTORESIZE, "staticText");
    version->SetFont(font);
    auto* rights =
        new wxStaticText(this, wxID_ANY, wxString::FromUTF8("© 2026 Brightfold"), wxDefaultPosition,
                         wxDefaultSize, wxALIGN_CENTRE | wxST_NO_AUTORESIZE, "staticText");
    rights->SetFont(font);

    font.SetPointSize(10);
    font.SetUnderlined(true);
    auto* link = new ColorButton(this, wxID_ANY, webAddress.AfterLast('/'), wxNullColour,
                                 wxDefaultPosition, wxDefaultSize, wxNO_BORDER | wxALIGN_CENTRE);
    // At rest the frame takes the colour the link is filled with, so it shows only under the
    // mouse. (GTK's button face is a shade darker than a dialog's face, so it would show.)
    link->SetFrameColour(link->GetBackgroundColour());
    link->SetHoverColour(wxColour(81, 81, 81));
    link->SetForegroundColour(wxColour(0, 0, 250));
    link->SetFont(font);
    link->Bind(wxEVT_LEFT_UP, &AboutBox::OnLinkLeftUp, this);
    link->Bind(wxEVT_KEY_DOWN, &AboutBox::OnLinkKeyDown, this);
    DescribeToAssistiveTech(*link, AccessibleRole::Link, link->GetLabel(),
                            [this] { FollowLink(); });

    // GTK sends the release to the window pressed. The picture and the texts have no window of
    // their own, so a press on them, like one on the face, would keep the release from the link.
    for (wxWindow* window : std::initializer_list<wxWindow*>{this, name, picture, version, rights})
        window->Bind(wxEVT_LEFT_DOWN, &AboutBox::OnLeftDown, this);

    auto* row = new wxBoxSizer(wxHORIZONTAL);
    row->Add(picture, 0, 0, 0);
    row->Add(name, 1, wxALIGN_CENTER_VERTICAL, 0);
    auto* outer = new wxBoxSizer(wxVERTICAL);
    // Centred, like the lines below it, in a box made wider for its title.
    outer->Add(row, 0, wxLEFT | wxRIGHT | wxTOP | wxALIGN_CENTRE_HORIZONTAL, 15);
    outer->Add(version, 0, wxALIGN_CENTRE, 0);
    outer->Add(rights, 0, wxALIGN_CENTRE, 0);
    outer->Add(link, 0, wxALIGN_CENTRE | wxTOP | wxBOTTOM, 10);
    // The window manager writes the title in the caption beside its icon and buttons, in a
    // bold face; a box only as wide as its content would show it cut short.
    wxMemoryDC dc;
    dc.SetFont(wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT).Bold());
    outer->SetMinSize(wxSize(dc.GetTextExtent(title).x + captionControlsWidth, -1));
    SetSizer(outer, true);
    outer->SetSizeHints(this);
    Fit();
}

void AboutBox::OnClose(wxCloseEvent&)
{
    Destroy();
}

void AboutBox::OnLeftDown(wxMouseEvent& event)
{
    ReleasePressGrab(*this);
    event.Skip();
}

void AboutBox::FollowLink()
{
    bool started;
    {
        // The toolkit's own report of a failure is a system error number; ours says what it
        // means and gives the address.
        wxLogNull quiet;
        started = wxLaunchDefaultBrowser(webAddress);
    }
    Close();
    // Once this click is over: the About box goes when the program is next idle, which a
    // dialog's own loop would reach while this handler of the box still runs.
    if (!started)
        wxTheApp->CallAfter([] { NoBrowserBox(nullptr, webAddress).ShowModal(); });
}

void AboutBox::OnLinkLeftUp(wxMouseEvent&)
{
    // Not skipped: the link's own release handling has nothing to add.
    FollowLink();
}

void AboutBox::OnLinkKeyDown(wxKeyEvent& event)
{
    switch (event.GetKeyCode())
    {
    case WXK_ESCAPE:
        Close();
        break;
    case WXK_RETURN:
    case WXK_NUMPAD_ENTER:
        FollowLink();
        break;
    }
    event.Skip();
}

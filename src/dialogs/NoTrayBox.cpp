/*
 * Builds a modeless message window, an icon beside wrapped text with an OK button below, and ends
 * it through its own handlers. The OK button and the close box both lead to Destroy(), so the
 * object must be created with new and not deleted by its creator.
 */
#include "dialogs/NoTrayBox.h"

#include <wx/artprov.h>
#include <wx/button.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>

namespace
{
const char* const message =
    "Norvale found no notification area (system tray) on this desktop, so its icon cannot be "
    "shown. Your notes stay on the screen.\n\n"
    "Norvale's icon shows in any panel with a notification area: KDE Plasma, XFCE, LXQt, MATE, "
    "Cinnamon and most others. Stock GNOME has none: install and turn on the \"AppIndicator and "
    "KStatusNotifierItem Support\" extension, then start Norvale again.";
constexpr int textWidth = 420;
constexpr int border = 12;
} // namespace

NoTrayBox::NoTrayBox()
    : wxDialog(nullptr, wxID_ANY, "Norvale", wxDefaultPosition, wxDefaultSize,
               wxCAPTION | wxCLOSE_BOX | wxSYSTEM_MENU)
{
    auto* content = new wxBoxSizer(wxHORIZONTAL);
    content->Add(
        new wxStaticBitmap(this, wxID_ANY,
                           wxArtProvider::GetBitmapBundle(wxART_INFORMATION, wxART_MESSAGE_BOX)),
        0, wxALL, border);
    auto* text = new wxStaticText(this, wxID_ANY, message);
    // Must come before SetSizerAndFit(): the sizer measures the label, and an unwrapped paragraph
    // would make the window as wide as its longest line.
    text->Wrap(textWidth);
    content->Add(text, 1, wxTOP | wxRIGHT | wxBOTTOM, border);

    auto* outer = new wxBoxSizer(wxVERTICAL);
    outer->Add(content, 1, wxEXPAND);
    outer->Add(CreateStdDialogButtonSizer(wxOK), 0, wxEXPAND | wxALL, border);
    SetSizerAndFit(outer);
    // Without a window manager nothing else places it: it would stand at the top-left corner,
    // over the notes.
    Centre(wxBOTH);

    // These handlers replace wxDialog's own, which only hide a modeless dialog and would leave the
    // object in memory.
    Bind(wxEVT_BUTTON, &NoTrayBox::OnOk, this, wxID_OK);
    Bind(wxEVT_CLOSE_WINDOW, &NoTrayBox::OnClose, this);
}

void NoTrayBox::OnOk(wxCommandEvent&)
{
    Destroy();
}

void NoTrayBox::OnClose(wxCloseEvent&)
{
    Destroy();
}

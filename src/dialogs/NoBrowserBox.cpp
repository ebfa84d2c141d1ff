/*
 * Stacks a line of text, a read-only field holding the address and an OK button in one vertical
 * sizer, then fits the dialog to them.
 */
#include "dialogs/NoBrowserBox.h"

#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

namespace
{
constexpr int border = 12;
} // namespace

NoBrowserBox::NoBrowserBox(wxWindow* parent, const wxString& address)
    : wxDialog(parent, wxID_ANY, "Norvale", wxDefaultPosition, wxDefaultSize,
               wxCAPTION | wxCLOSE_BOX | wxSYSTEM_MENU)
{
    auto* outer = new wxBoxSizer(wxVERTICAL);
    outer->Add(new wxStaticText(this, wxID_ANY,
                                "No web browser could be started. Norvale's web address is:"),
               0, wxLEFT | wxRIGHT | wxTOP, border);
    auto* field =
        new wxTextCtrl(this, wxID_ANY, address, wxDefaultPosition, wxDefaultSize, wxTE_READONLY);
    outer->Add(field, 0, wxEXPAND | wxALL, border);
    // No top border here: the field's wxALL already leaves 12 pixels below it, and a second one
    // would make the gap 24.
    outer->Add(CreateStdDialogButtonSizer(wxOK), 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, border);
    SetSizerAndFit(outer);
    // Selected, so that Ctrl+C copies it at once.
    field->SetFocus();
    field->SelectAll();
    Centre(wxBOTH | wxCENTRE_ON_SCREEN);
}

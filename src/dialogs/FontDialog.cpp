#include "dialogs/FontDialog.h"

#include "platform/FontChooser.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/clrpicker.h>
#include <wx/settings.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

FontDialog::FontDialog(wxWindow* parent, const wxFontData& data)
    : wxDialog(parent, wxID_ANY, "Choose font", wxDefaultPosition, wxDefaultSize,
               wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER),
      fontData(data)
{
    wxFont initial = data.GetInitialFont();
    if (!initial.IsOk())
        initial = wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT);
    const wxColour colour = data.GetColour().IsOk() ? data.GetColour() : *wxBLACK;

    chooser = new FontChooser(this);
    chooser->SetChosenFont(initial);

    colourPicker = new wxColourPickerCtrl(this, wxID_ANY, colour);
    colourPicker->SetToolTip("Text colour");
    underlineBox = new wxCheckBox(this, wxID_ANY, "&Underline");
    underlineBox->SetValue(initial.GetUnderlined());
    strikeOutBox = new wxCheckBox(this, wxID_ANY, "&Strike-out");
    strikeOutBox->SetValue(initial.GetStrikethrough());
    preview = new wxStaticText(this, wxID_ANY, "The quick brown fox jumps over the lazy dog",
                               wxDefaultPosition, wxDefaultSize,
                               wxST_NO_AUTORESIZE | wxST_ELLIPSIZE_END);
    // Room for a large font, so that a change of size does not resize the dialog.
    preview->SetMinSize(wxSize(-1, 56));

    wxBoxSizer* effects = new wxBoxSizer(wxHORIZONTAL);
    effects->Add(new wxStaticText(this, wxID_ANY, "&Colour:"), 0, wxALIGN_CENTER_VERTICAL);
    effects->Add(colourPicker, 0, wxALIGN_CENTER_VERTICAL | wxLEFT, 6);
    effects->Add(underlineBox, 0, wxALIGN_CENTER_VERTICAL | wxLEFT, 18);
    effects->Add(strikeOutBox, 0, wxALIGN_CENTER_VERTICAL | wxLEFT, 12);

    wxBoxSizer* top = new wxBoxSizer(wxVERTICAL);
    top->Add(chooser, 1, wxEXPAND | wxALL, 6);
    top->Add(effects, 0, wxLEFT | wxRIGHT, 6);
    top->Add(preview, 0, wxEXPAND | wxALL, 6);
    // Built by hand rather than by CreateStdDialogButtonSizer, which would also give OK the
    // keyboard: the first key a user types goes to the chooser's search field, and a space
    // must not end the dialog.
    wxStdDialogButtonSizer* buttons = new wxStdDialogButtonSizer;
    wxButton* ok = new wxButton(this, wxID_OK);
    buttons->AddButton(ok);
    buttons->AddButton(new wxButton(this, wxID_CANCEL));
    buttons->Realize();
    ok->SetDefault();
    top->Add(buttons, 0, wxEXPAND | wxALL, 6);
    SetSizerAndFit(top);

    Bind(EVT_FONT_CHOOSER_CHANGED, &FontDialog::OnFontChanged, this);
    Bind(EVT_FONT_CHOOSER_ACTIVATED, &FontDialog::OnFontActivated, this);
    Bind(EVT_FONT_CHOOSER_ESCAPE, &FontDialog::OnSearchEscape, this);
    underlineBox->Bind(wxEVT_CHECKBOX, &FontDialog::OnEffectClick, this);
    strikeOutBox->Bind(wxEVT_CHECKBOX, &FontDialog::OnEffectClick, this);
    colourPicker->Bind(wxEVT_COLOURPICKER_CHANGED, &FontDialog::OnColourChanged, this);
    Bind(wxEVT_BUTTON, &FontDialog::OnOk, this, wxID_OK);

    UpdatePreview();
    // The tray's dialogs belong to the hidden main window: centre those on the screen.
    if (parent && parent->IsShown())
        CentreOnParent();
    else
        CentreOnScreen();
}

FontDialog::~FontDialog() = default;

wxFont FontDialog::CurrentFont() const
{
    wxFont font = chooser->GetChosenFont();
    if (!font.IsOk())
        return font;
    font.SetUnderlined(underlineBox->GetValue());
    font.SetStrikethrough(strikeOutBox->GetValue());
    return font;
}

void FontDialog::UpdatePreview()
{
    const wxFont font = CurrentFont();
    if (font.IsOk())
        preview->SetFont(font);
    preview->SetForegroundColour(colourPicker->GetColour());
    preview->Refresh();
}

void FontDialog::OnFontChanged(wxCommandEvent&)
{
    UpdatePreview();
}

void FontDialog::ClickButton(wxWindowID id)
{
    wxWindow* button = FindWindow(id);
    wxCommandEvent click(wxEVT_BUTTON, id);
    click.SetEventObject(button);
    button->ProcessWindowEvent(click);
}

void FontDialog::OnFontActivated(wxCommandEvent&)
{
    // A double-click or Enter on a font takes the whole dialog, as the desktop's own does.
    ClickButton(wxID_OK);
}

void FontDialog::OnSearchEscape(wxCommandEvent&)
{
    ClickButton(wxID_CANCEL);
}

void FontDialog::OnEffectClick(wxCommandEvent&)
{
    UpdatePreview();
}

void FontDialog::OnColourChanged(wxColourPickerEvent&)
{
    UpdatePreview();
}

void FontDialog::OnOk(wxCommandEvent& event)
{
    const wxFont font = CurrentFont();
    if (font.IsOk())
        fontData.SetChosenFont(font);
    else
        fontData.SetChosenFont(fontData.GetInitialFont());
    fontData.SetColour(colourPicker->GetColour());
    // The dialog's own handling ends it with wxID_OK.
    event.Skip();
}

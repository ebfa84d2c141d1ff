#pragma once

#include <wx/fontdata.h>
#include <wx/dialog.h>

class FontChooser;
class wxCheckBox;
class wxColourPickerCtrl;
class wxColourPickerEvent;
class wxStaticText;

/// The font dialog of the notes: the desktop's font chooser with the text colour, underline
/// and strike-out beside it, all taken in one step. Seeded from the data's initial font and
/// colour; after wxID_OK, GetFontData() holds the chosen font (with its effects) and colour.
class FontDialog : public wxDialog
{
public:
    FontDialog(wxWindow* parent, const wxFontData& data);
    ~FontDialog() override;

    const wxFontData& GetFontData() const { return fontData; }

    FontChooser* chooser = nullptr;
    wxColourPickerCtrl* colourPicker = nullptr;
    wxCheckBox* underlineBox = nullptr;
    wxCheckBox* strikeOutBox = nullptr;
    wxStaticText* preview = nullptr;

private:
    /// The font as the dialog's controls stand now, effects included.
    wxFont CurrentFont() const;
    void UpdatePreview();
    void OnFontChanged(wxCommandEvent& event);
    void OnFontActivated(wxCommandEvent& event);
    void OnSearchEscape(wxCommandEvent& event);
    void OnEffectClick(wxCommandEvent& event);
    void OnColourChanged(wxColourPickerEvent& event);
    void OnOk(wxCommandEvent& event);
    /// Acts as a click on one of the dialog's own buttons.
    void ClickButton(wxWindowID id);

    wxFontData fontData;
};

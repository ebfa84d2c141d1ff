#pragma once

#include <wx/event.h>
#include <wx/font.h>
#include <wx/nativewin.h>

/// Sent by a FontChooser when the user picks another font in it.
wxDECLARE_EVENT(EVT_FONT_CHOOSER_CHANGED, wxCommandEvent);
/// Sent by a FontChooser when the user takes a font at once (double-click or Enter on it).
wxDECLARE_EVENT(EVT_FONT_CHOOSER_ACTIVATED, wxCommandEvent);
/// Sent by a FontChooser when the user presses Escape in its empty search field.
wxDECLARE_EVENT(EVT_FONT_CHOOSER_ESCAPE, wxCommandEvent);

/// The desktop's own font chooser (face list with search, size), embedded as a child window so
/// that a dialog can offer more beside it. It knows family, style, weight and size only.
class FontChooser : public wxNativeWindow
{
public:
    explicit FontChooser(wxWindow* parent);
    ~FontChooser() override;

    void SetChosenFont(const wxFont& font);
    /// The font chosen in the list, not underlined and not struck out.
    wxFont GetChosenFont() const;

private:
    unsigned long changedHandler = 0;
    unsigned long activatedHandler = 0;
    void* searchEntry = nullptr; ///< the chooser's GtkSearchEntry, a part of its widget
    unsigned long searchKeyHandler = 0;
};

#pragma once

#include <wx/frame.h>

#include <array>

class ColorButton;
class FlatCheckBox;
class Note;

/// The small borderless options window of one note: nine colour swatches, "On Top",
/// "Word Wrap" and "Set Font". Every choice applies at once; losing activation closes it.
/// Not a wxMenu despite its name: a popup frame of its own, drawn by the flat controls, that
/// the title strip's menu button opens.
class NoteMenu : public wxFrame
{
public:
    /// Builds the popup hidden, with its top-left corner at `pos` (screen coordinates).
    NoteMenu(Note* note, const wxPoint& pos);
    ~NoteMenu() override;

    Note* note;
    std::array<ColorButton*, 9> swatches{};
    FlatCheckBox* onTopBox = nullptr;
    FlatCheckBox* wordWrapBox = nullptr;
    ColorButton* setFontButton = nullptr;

private:
    void OnFirstPaint(wxPaintEvent& event);
    void OnActivate(wxActivateEvent& event);
    void OnCharHook(wxKeyEvent& event);
    void OnPaint(wxPaintEvent& event);
    void OnSwatchClick(wxCommandEvent& event);
    void OnOnTopClick(wxCommandEvent& event);
    void OnWordWrapClick(wxCommandEvent& event);
    void OnSetFontClick(wxCommandEvent& event);
};

#pragma once

#include <wx/frame.h>

#include <array>
#include <cstddef>
#include <optional>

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

    /// Shows the keyboard on the swatch of the note's colour (the first when it has none of
    /// them), by a black frame around it: the arrows then move among the swatches as a 3 x 3 grid
    /// and down to the check boxes and Set Font, Tab and Shift+Tab go through them all, Space or
    /// Enter chooses.
    void FocusCurrentColour();
    /// The control that shows the keyboard, numbered as the keys go through them (the swatches
    /// row by row, On Top, Word Wrap, Set Font); nothing while the pointer alone was used.
    std::optional<std::size_t> KeyboardFocus() const { return focused; }

    Note* note;
    std::array<ColorButton*, 9> swatches{};
    FlatCheckBox* onTopBox = nullptr;
    FlatCheckBox* wordWrapBox = nullptr;
    ColorButton* setFontButton = nullptr;

private:
    /// Gives the keyboard to control `index` (numbered as KeyboardFocus numbers them).
    void FocusControl(std::size_t index);
    /// Control `index`, numbered as KeyboardFocus numbers them.
    wxWindow* Control(std::size_t index) const;
    /// Where an arrow key goes from control `from`.
    std::size_t ArrowTarget(std::size_t from, int key) const;
    /// Chooses the control that has the keyboard, as a click on it does.
    void ChooseFocused();

    std::optional<std::size_t> focused;
    /// The column of the swatch last left downwards, to come back up to.
    std::size_t swatchColumn = 0;

    void OnFirstPaint(wxPaintEvent& event);
    void OnActivate(wxActivateEvent& event);
    void OnCharHook(wxKeyEvent& event);
    void OnPaint(wxPaintEvent& event);
    void OnSwatchClick(wxCommandEvent& event);
    void OnOnTopClick(wxCommandEvent& event);
    void OnWordWrapClick(wxCommandEvent& event);
    void OnSetFontClick(wxCommandEvent& event);
};

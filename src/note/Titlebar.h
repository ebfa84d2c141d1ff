#pragma once

#include <wx/control.h>

#include <memory>

class ImageButton;
class PointerDrag;

/// The note's title strip: drags the note, and carries the options and delete buttons.
/// A window of its own rather than a static text: a GTK label has no window, so it can
/// neither hold child buttons nor receive the mouse while it holds the capture.
class Titlebar : public wxControl
{
public:
    Titlebar(wxWindow* parent, wxWindowID id, const wxString& label, wxColour colour,
             const wxPoint& pos, const wxSize& size, long style, const wxString& name);
    ~Titlebar() override;

    /// Colours the strip and both buttons.
    void SetColour(wxColour colour);
    /// Follows the note's size: full width less the margins, delete button at the right end.
    void OnNoteSize(wxSizeEvent& event);
    /// Shows both buttons at rest: the note lost the activation, and with it the pointer.
    void ShowButtonsAtRest();
    /// Looked up once for all (see NoteControlAttributes).
    wxVisualAttributes GetDefaultAttributes() const override;
    /// Keeps the colour for OnPaint without giving GTK a style sheet for it.
    bool SetBackgroundColour(const wxColour& colour) override;

    /// Whether the strip is being dragged: pressed, with the mouse captured.
    bool IsDragging() const;

    /// Marks the note as a further version of another (two machines changed it at once), with
    /// `told` as the strip's tooltip; an empty `told` takes the mark away.
    void SetVersionMark(const wxString& told);
    bool HasVersionMark() const { return versionMarked; }

    ImageButton* deleteButton = nullptr;
    ImageButton* menuButton = nullptr;

private:
    void OnPaint(wxPaintEvent& event);
    void OnDeleteClick(wxMouseEvent& event);
    void OnMenuClick(wxMouseEvent& event);

    /// The point of the strip that stays under the pointer while it drags the note.
    wxPoint grab;
    std::unique_ptr<PointerDrag> drag;
    bool versionMarked = false;
};

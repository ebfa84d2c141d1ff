#pragma once

#include <wx/control.h>

#include <memory>

class PointerDrag;

/// A resize grip in the lower-right corner of its parent window: a note has two, one along
/// each edge of the corner. Not a wxSizer despite its name: a small window that resizes the
/// note by dragging. A window of its own rather than a static text: a GTK label has no window,
/// so the mouse events of a capture it holds would go to its parent.
class CornerSizer : public wxControl
{
public:
    CornerSizer(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size, long style,
                const wxString& name);
    ~CornerSizer() override;

    /// Moves the grip back into the parent's lower-right corner.
    void OnNoteSize(wxSizeEvent& event);
    /// Looked up once for all (see NoteControlAttributes).
    wxVisualAttributes GetDefaultAttributes() const override;
    /// Keeps the colour for OnPaint without giving GTK a style sheet for it.
    bool SetBackgroundColour(const wxColour& colour) override;

    /// Whether the grip is being dragged: pressed, with the mouse captured.
    bool IsDragging() const;

private:
    void OnPaint(wxPaintEvent& event);
    void Follow(const wxPoint& screen);

    /// From the pointer to the note's lower-right corner, kept through the drag.
    wxSize offset;
    std::unique_ptr<PointerDrag> drag;
};

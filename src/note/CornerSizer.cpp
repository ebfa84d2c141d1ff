#include "note/CornerSizer.h"

#include "controls/FlatPaint.h"
#include "note/NoteGeometry.h"
#include "note/PointerDrag.h"
#include "platform/InputMethod.h"

#include <wx/dcbuffer.h>

CornerSizer::CornerSizer(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size,
                         long style, const wxString& name)
    // A control with no border style would get GTK's themed frame.
    : wxControl(parent, id, pos, size, style | wxBORDER_NONE, wxDefaultValidator, name)
{
    SkipInputMethod(*this);
    SetCursor(wxCursor(wxCURSOR_SIZENWSE));
    // OnPaint covers every pixel, so nothing is erased before it.
    SetBackgroundStyle(wxBG_STYLE_PAINT);

    Bind(wxEVT_PAINT, &CornerSizer::OnPaint, this);
    drag = std::make_unique<PointerDrag>(
        *this, PointerDrag::Handlers{[this](const wxPoint& pressed)
                                     {
                                         const wxPoint screen = ClientToScreen(pressed);
                                         const wxRect note = GetParent()->GetRect();
                                         offset = wxSize(note.x + note.width - screen.x,
                                                         note.y + note.height - screen.y);
                                     },
                                     [this](const wxPoint& screen) { Follow(screen); }, [] {}});

    const wxSize parentSize = parent->GetSize();
    const wxSize own = GetSize();
    Move(parentSize.x - own.x, parentSize.y - own.y);
}

CornerSizer::~CornerSizer() = default;

void CornerSizer::OnNoteSize(wxSizeEvent& event)
{
    const wxRect pr = GetParent()->GetRect();
    const wxRect r = GetRect();
    Move(pr.width - r.width, pr.height - r.height);
    event.Skip();
}

wxVisualAttributes CornerSizer::GetDefaultAttributes() const
{
    return NoteControlAttributes(*this);
}

bool CornerSizer::SetBackgroundColour(const wxColour& colour)
{
    // OnPaint fills every pixel, so GTK never draws this window's background; the style
    // sheet wx would build for the colour costs every note time and memory for nothing.
    return wxWindowBase::SetBackgroundColour(colour);
}

void CornerSizer::OnPaint(wxPaintEvent&)
{
    wxAutoBufferedPaintDC dc(this);
    PaintBackground(*this, dc);
}

bool CornerSizer::IsDragging() const
{
    return drag->IsDragging();
}

void CornerSizer::Follow(const wxPoint& screen)
{
    wxWindow* note = GetParent();
    const wxSize old = note->GetSize();
    const wxPoint origin = note->GetPosition();
    // The corner keeps its distance from the pointer: a move of the pointer by (dx, dy)
    // changes the size by exactly (dx, dy).
    const int width = offset.x + screen.x - origin.x;
    const int height = offset.y + screen.y - origin.y;
    note->SetSize(width < smallestNoteWidth ? old.x : width,
                  height < smallestNoteHeight ? old.y : height);
}

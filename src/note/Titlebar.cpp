#include "note/Titlebar.h"

#include "controls/FlatPaint.h"
#include "controls/ImageButton.h"
#include "images/XpmBitmap.h"
#include "images/delete.xpm.h"
#include "images/delete_hover.xpm.h"
#include "images/menu.xpm.h"
#include "note/Note.h"
#include "note/PointerDrag.h"
#include "platform/AssistiveTech.h"
#include "platform/InputMethod.h"

#include <wx/dcbuffer.h>

Titlebar::Titlebar(wxWindow* parent, wxWindowID id, const wxString& label, wxColour colour,
                   const wxPoint& pos, const wxSize& size, long style, const wxString& name)
    // A control with no border style would get GTK's themed frame.
    : wxControl(parent, id, pos, size, style | wxBORDER_NONE, wxDefaultValidator, name)
{
    SkipInputMethod(*this);
    SetLabel(label);
    // OnPaint covers every pixel, so nothing is erased before it.
    SetBackgroundStyle(wxBG_STYLE_PAINT);

    Bind(wxEVT_PAINT, &Titlebar::OnPaint, this);
    drag = std::make_unique<PointerDrag>(
        *this, PointerDrag::Handlers{[this](const wxPoint& pressed) { grab = pressed; },
                                     [this](const wxPoint& screen)
                                     { GetParent()->Move(screen - grab - GetPosition()); },
                                     [this] { static_cast<Note*>(GetParent())->StripReleased(); }});

    deleteButton = new ImageButton(this, -1, XpmBitmap(delete_xpm), colour, wxPoint(200, 0),
                                   wxSize(16, 16), wxNO_BORDER);
    deleteButton->SetNormalImage(XpmBitmap(delete_xpm));
    deleteButton->SetHoverImage(XpmBitmap(delete_hover_xpm));
    deleteButton->SetPressedImage(XpmBitmap(delete_hover_xpm));
    deleteButton->Bind(wxEVT_LEFT_UP, &Titlebar::OnDeleteClick, this);

    menuButton = new ImageButton(this, -1, XpmBitmap(menu_xpm), colour, wxPoint(0, 0),
                                 wxSize(16, 16), wxNO_BORDER);
    menuButton->SetNormalImage(XpmBitmap(menu_xpm));
    menuButton->SetHoverImage(XpmBitmap(menu_xpm));
    menuButton->SetPressedImage(XpmBitmap(menu_xpm));
    menuButton->Bind(wxEVT_LEFT_UP, &Titlebar::OnMenuClick, this);

    DescribeToAssistiveTech(*menuButton, AccessibleRole::PushButton, "Note options",
                            [this]
                            {
                                Note* note = static_cast<Note*>(GetParent());
                                note->Activate();
                                note->OptionsRequested(menuButton->GetScreenRect().GetBottomLeft() +
                                                           wxPoint(0, 1),
                                                       true);
                            });
    DescribeToAssistiveTech(*deleteButton, AccessibleRole::PushButton, "Delete note",
                            [this]
                            {
                                Note* note = static_cast<Note*>(GetParent());
                                if (note->ConfirmDelete())
                                    note->Close(true);
                            });
}

Titlebar::~Titlebar() = default;

void Titlebar::SetColour(wxColour colour)
{
    SetBackgroundColour(colour);
    deleteButton->SetColour(colour);
    menuButton->SetColour(colour);
}

void Titlebar::OnNoteSize(wxSizeEvent& event)
{
    SetSize(wxRect(GetPosition(), wxSize(event.GetSize().x - 10, GetSize().y)));
    const wxRect r = GetRect();
    deleteButton->Move(r.x + r.width - deleteButton->GetSize().x - 5, 0);
    event.Skip();
}

void Titlebar::ShowButtonsAtRest()
{
    deleteButton->ShowAtRest();
    menuButton->ShowAtRest();
}

wxVisualAttributes Titlebar::GetDefaultAttributes() const
{
    return NoteControlAttributes(*this);
}

bool Titlebar::SetBackgroundColour(const wxColour& colour)
{
    // OnPaint fills every pixel, so GTK never draws this window's background; the style
    // sheet wx would build for the colour costs every note time and memory for nothing.
    return wxWindowBase::SetBackgroundColour(colour);
}

void Titlebar::SetVersionMark(const wxString& told)
{
    versionMarked = !told.empty();
    SetToolTip(told);
    Refresh();
}

void Titlebar::OnPaint(wxPaintEvent&)
{
    wxAutoBufferedPaintDC dc(this);
    PaintBackground(*this, dc);
    if (!versionMarked)
        return;
    // Two pages, one behind the other, beside the menu button: drawn in the strip's own
    // colour darkened, like its buttons, so that it reads on every colour of note.
    const wxColour ink = GetBackgroundColour().ChangeLightness(45);
    const int top = (GetClientSize().y - 10) / 2;
    const int left = menuButton->GetRect().GetRight() + 5;
    DrawFrame(dc, wxRect(left + 3, top, 7, 8), ink);
    FillRect(dc, wxRect(left, top + 2, 7, 8), GetBackgroundColour());
    DrawFrame(dc, wxRect(left, top + 2, 7, 8), ink);
}

bool Titlebar::IsDragging() const
{
    return drag->IsDragging();
}

void Titlebar::OnDeleteClick(wxMouseEvent&)
{
    Note* note = static_cast<Note*>(GetParent());
    if (note->ConfirmDelete())
        note->Close(true);
}

void Titlebar::OnMenuClick(wxMouseEvent& event)
{
    // This handler takes the button's release, so the button's own release handling, which
    // ends its pressed look, never runs; only the leave when the popup opens under the pointer
    // ends it. On a busy machine that leave can fail to come, and the button stayed drawn
    // pressed, in the colour it had then, after a swatch had recoloured the note.
    wxMouseEvent leave(wxEVT_LEAVE_WINDOW);
    menuButton->ProcessWindowEvent(leave);
    static_cast<Note*>(GetParent())->OptionsRequested(ClientToScreen(event.GetPosition()), false);
}

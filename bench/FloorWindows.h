#pragma once

#include "BenchNotes.h"
#include "controls/FlatPaint.h"
#include "platform/BorderlessSize.h"
#include "platform/InputMethod.h"
#include "platform/LateStyle.h"

#include <wx/dcbuffer.h>
#include <wx/frame.h>
#include <wx/textctrl.h>

#include <vector>

// The floor's notes: what any program that shows coloured notes must build, and nothing more.

/// A borderless frame whose default attributes are looked up once, as a note's are: wx asks for
/// them at every paint, and for a frame that builds a GTK style context each time.
class FloorFrame : public LateStyle<wxFrame>
{
public:
    explicit FloorFrame(const wxRect& rect)
        : LateStyle(nullptr, wxID_ANY, "Floor", rect.GetPosition(), rect.GetSize(),
                    wxNO_BORDER | wxFRAME_NO_TASKBAR)
    {
        // A borderless frame does not wait for the window manager's frame report to show.
        KeepBorderlessSize(*this);
    }

    wxVisualAttributes GetDefaultAttributes() const override
    {
        static const wxVisualAttributes attributes = wxFrame::GetDefaultAttributes();
        return attributes;
    }
};

/// A plain child window that the program draws itself, made as cheap as Norvale makes its strip,
/// buttons and grips: no children, no input method of its own, one fill as its paint. The floor
/// builds them only when asked, to show what a note's own windows cost however little each does.
class FloorChild : public wxWindow
{
public:
    FloorChild(wxWindow* parent, const wxPoint& place)
        : wxWindow(parent, wxID_ANY, place, wxSize(16, 16), wxBORDER_NONE)
    {
        SkipInputMethod(*this);
        SetBackgroundStyle(wxBG_STYLE_PAINT);
        Bind(wxEVT_PAINT,
             [this](wxPaintEvent&)
             {
                 wxAutoBufferedPaintDC dc(this);
                 FillRect(dc, wxRect(GetClientSize()), wxColour(240, 240, 128));
             });
    }
};

/// The first `count` notes of the comparison (see BenchNoteRect and BenchNoteText), shown, each
/// with `children` FloorChild windows along its top edge.
inline std::vector<FloorFrame*> BuildFloorNotes(int count, int children = 0)
{
    const wxColour colour(255, 255, 192);
    const wxFont font(wxFontInfo(10).FaceName("Sans"));
    std::vector<FloorFrame*> frames;
    for (int i = 0; i < count; ++i)
    {
        const wxRect rect = BenchNoteRect(i);
        auto* frame = new FloorFrame(rect);
        frame->SetBackgroundColour(colour);
        // Not skipped: a frame stretches its only child over its client area, and the text is
        // to stand where Norvale's stands.
        frame->Bind(wxEVT_SIZE, [](wxSizeEvent&) {});
        // The control's own colours and font, as a note sets them (wx's default style for text
        // would tag every insertion), given to the toolkit once, as the frame shows.
        auto* text = new LateStyle<wxTextCtrl>(frame, wxID_ANY, wxEmptyString, wxPoint(5, 22),
                                               wxSize(rect.width - 10, rect.height - 27),
                                               wxTE_MULTILINE | wxNO_BORDER);
        text->SetBackgroundColour(colour);
        text->SetFont(font);
        text->SetForegroundColour(*wxBLACK);
        text->ChangeValue(BenchNoteText(i));
        for (int child = 0; child < children; ++child)
            new FloorChild(frame, wxPoint(5 + 20 * child, 3));
        frame->ShowStyle();
        text->ShowStyle();
        frame->Show();
        frames.push_back(frame);
    }
    return frames;
}

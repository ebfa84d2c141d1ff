/*
 * Gathers messages in one scrolling text field and places the window in a screen corner away from
 * a given rectangle. Add() may be called before or after the box is shown, and ShowAwayFrom()
 * again for a box already on screen, which then only moves. OK and the close box both destroy the
 * object.
 */
#include "dialogs/NoticeBox.h"

#include <wx/artprov.h>
#include <wx/button.h>
#include <wx/display.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>
#include <wx/textctrl.h>

namespace
{
constexpr int border = 12;
const wxSize textSize(440, 110);
} // namespace

NoticeBox::NoticeBox()
    : wxDialog(nullptr, wxID_ANY, "Norvale", wxDefaultPosition, wxDefaultSize,
               wxCAPTION | wxCLOSE_BOX | wxSYSTEM_MENU)
{
    auto* content = new wxBoxSizer(wxHORIZONTAL);
    content->Add(
        new wxStaticBitmap(this, wxID_ANY,
                           wxArtProvider::GetBitmapBundle(wxART_WARNING, wxART_MESSAGE_BOX)),
        0, wxALL, border);
    // Several messages may gather while the user is away: the text scrolls rather than the box
    // growing past the screen.
    messages = new wxTextCtrl(this, wxID_ANY, wxEmptyString, wxDefaultPosition, textSize,
                              wxTE_MULTILINE | wxTE_READONLY | wxTE_WORDWRAP | wxBORDER_NONE);
    // Blends the read-only field into the dialog, so that it reads as a label rather than as an
    // input.
    messages->SetBackgroundColour(GetBackgroundColour());
    content->Add(messages, 1, wxEXPAND | wxTOP | wxRIGHT | wxBOTTOM, border);

    auto* outer = new wxBoxSizer(wxVERTICAL);
    outer->Add(content, 1, wxEXPAND);
    outer->Add(CreateStdDialogButtonSizer(wxOK), 0, wxEXPAND | wxALL, border);
    SetSizerAndFit(outer);

    Bind(wxEVT_BUTTON, &NoticeBox::OnOk, this, wxID_OK);
    Bind(wxEVT_CLOSE_WINDOW, &NoticeBox::OnClose, this);
}

// The blank line goes only between messages, so the first one starts at the top of the field.
void NoticeBox::Add(const wxString& message)
{
    if (!messages->IsEmpty())
        messages->AppendText("\n\n");
    messages->AppendText(message);
}

void NoticeBox::ShowAwayFrom(const wxRect& busy)
{
    const wxPoint centre = busy.IsEmpty() ? wxPoint(0, 0)
                                          : wxPoint(busy.x + busy.width / 2,
                                                    busy.y + busy.height / 2);
    // A centre that lies on no display, as with a note dragged mostly off the screen, falls back
    // to display 0.
    const int index = wxDisplay::GetFromPoint(centre);
    const wxRect area = wxDisplay(index == wxNOT_FOUND ? 0u : unsigned(index)).GetClientArea();
    const wxSize size = GetSize();
    // The corner of the screen farthest from the note in use, and with no note in use the
    // lower right, where the tray usually is.
    const bool right = busy.IsEmpty() || centre.x < area.x + area.width / 2;
    const bool bottom = busy.IsEmpty() || centre.y < area.y + area.height / 2;
    // On a 1920 x 1080 client area at (0, 0), a note centred at (400, 800) sends a 500 x 200 box
    // to the upper right: x = 1919 - 500 - 12 = 1407, y = 12.
    Move(right ? area.GetRight() - size.x - border : area.x + border,
         bottom ? area.GetBottom() - size.y - border : area.y + border);
    if (!IsShown())
        ShowWithoutActivating();
}

void NoticeBox::OnOk(wxCommandEvent&)
{
    Destroy();
}

void NoticeBox::OnClose(wxCloseEvent&)
{
    Destroy();
}

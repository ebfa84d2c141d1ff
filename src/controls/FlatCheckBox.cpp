/*
 * Joins a small square button and a text into one check box. A release over either child goes
 * through Toggle, which flips the value, updates the mark and sends wxEVT_CHECKBOX, while SetValue
 * alone sends nothing. The pointer entering or leaving the label is passed on to the square, so
 * that both respond as one control.
 */
#include "controls/FlatCheckBox.h"

#include "controls/ColorButton.h"
#include "controls/FlatPaint.h"

#include <wx/generic/stattextg.h>

namespace
{
constexpr int labelX = 15;
} // namespace

FlatCheckBox::FlatCheckBox(wxWindow* parent, wxWindowID id, const wxString& labelText,
                           const wxPoint& pos, const wxSize& size, long style)
    : wxControl(parent, id, pos, size, style)
{
    // The label gets the width right of the square: a control 100 pixels wide leaves it 85.
    label = new wxGenericStaticText(this, -1, labelText, wxPoint(labelX, 0),
                                    wxSize(size.x - labelX, size.y), wxST_NO_AUTORESIZE);
    box = new ColorButton(this, -1, "", wxColour(255, 255, 255), wxPoint(0, 1), wxSize(11, 11),
                          wxNO_BORDER);
    box->SetFont(wxFont(9, wxFONTFAMILY_SWISS, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_BOLD, false, ""));
    box->SetLabelOffset(0, -1);

    label->Bind(wxEVT_LEFT_UP, &FlatCheckBox::OnClick, this);
    box->Bind(wxEVT_LEFT_UP, &FlatCheckBox::OnClick, this);
    label->Bind(wxEVT_ENTER_WINDOW, &FlatCheckBox::OnLabelEnter, this);
    label->Bind(wxEVT_LEAVE_WINDOW, &FlatCheckBox::OnLabelLeave, this);
    label->Bind(wxEVT_LEFT_DOWN, &FlatCheckBox::OnLabelDown, this);
}

FlatCheckBox::~FlatCheckBox() = default;

bool FlatCheckBox::GetValue() const
{
    return value;
}

void FlatCheckBox::SetValue(bool flag)
{
    value = flag;
    box->SetLabel(flag ? "x" : "");
    box->Refresh();
}

void FlatCheckBox::SetLabelFont(wxFont font)
{
    label->SetFont(font);
}

bool FlatCheckBox::SendClickEvent()
{
    wxCommandEvent event(wxEVT_CHECKBOX, GetId());
    event.SetEventObject(this);
    return ProcessWindowEvent(event);
}

void FlatCheckBox::Toggle()
{
    // The value changes before the event goes out, so a handler that calls GetValue reads the new
    // state.
    SetValue(!value);
    SendClickEvent();
}

void FlatCheckBox::OnClick(wxMouseEvent& event)
{
    Toggle();
    // Skipped so that the child's own handling of the release can still run.
    event.Skip();
}

void FlatCheckBox::OnLabelDown(wxMouseEvent& event)
{
    // A press on the label does nothing itself; only the release counts, wherever it falls.
    ReleasePressGrab(*label);
    event.Skip();
}

void FlatCheckBox::OnLabelEnter(wxMouseEvent& event)
{
    box->OnEnterWindow(event);
}

void FlatCheckBox::OnLabelLeave(wxMouseEvent& event)
{
    box->OnLeaveWindow(event);
}

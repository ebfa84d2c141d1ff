#pragma once

#include <wx/control.h>
#include <wx/font.h>

class ColorButton;
class wxGenericStaticText;

/// A flat check box: a white square showing a bold "x" when ticked, followed by a label.
/// A release over the square or the label toggles it and sends wxEVT_CHECKBOX.
class FlatCheckBox : public wxControl
{
public:
    FlatCheckBox(wxWindow* parent, wxWindowID id, const wxString& labelText, const wxPoint& pos,
                 const wxSize& size, long style);
    ~FlatCheckBox() override;

    bool GetValue() const;
    /// Changes the tick without sending an event.
    void SetValue(bool flag);
    /// Sets the font of the label only; the square keeps its own.
    void SetLabelFont(wxFont font);
    bool SendClickEvent();
    /// Ticks or unticks it and sends wxEVT_CHECKBOX, as a click does.
    void Toggle();

    ColorButton* box = nullptr;
    /// A generic static text, which has a window of its own on GTK and so sees the pointer
    /// enter and leave.
    wxGenericStaticText* label = nullptr;
    bool value = false;

private:
    void OnClick(wxMouseEvent& event);
    void OnLabelDown(wxMouseEvent& event);
    void OnLabelEnter(wxMouseEvent& event);
    void OnLabelLeave(wxMouseEvent& event);
};

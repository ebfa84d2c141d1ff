#include "options/NoteMenu.h"

#include "controls/ColorButton.h"
#include "controls/FlatCheckBox.h"
#include "controls/FlatPaint.h"
#include "dialogs/FontDialog.h"
#include "note/Note.h"
#include "platform/AssistiveTech.h"
#include "platform/BorderlessSize.h"

#include <wx/dcbuffer.h>
#include <wx/dcmemory.h>
#include <wx/generic/stattextg.h>

namespace
{
struct Swatch
{
    wxPoint position;
    unsigned char red, green, blue;
    /// What a screen reader calls it.
    const char* name;
};

const Swatch swatchTable[9] = {
    {{4, 4}, 255, 255, 192, "Yellow"},     {{32, 4}, 255, 224, 192, "Peach"},
    {{60, 4}, 255, 192, 192, "Pink"},      {{4, 24}, 192, 255, 255, "Cyan"},
    {{32, 24}, 192, 192, 255, "Lavender"}, {{60, 24}, 255, 192, 255, "Magenta"},
    {{4, 44}, 135, 206, 235, "Sky blue"},  {{32, 44}, 192, 255, 192, "Green"},
    {{60, 44}, 255, 255, 255, "White"},
};

const wxColour lineColour(114, 114, 114);
constexpr int separatorY = 63;
constexpr int rowHeight = 13;

/// The font of the check-box labels and of "Set Font".
wxFont PopupFont()
{
    wxFont font(8, wxFONTFAMILY_DEFAULT, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_NORMAL, false, "",
                wxFONTENCODING_DEFAULT);
    font.SetPixelSize(wxSize(5, rowHeight));
    // GTK turns a pixel size into the nearest point size, whose lines can be taller than
    // the popup's 13-pixel rows: step down until a line fits, so no label is clipped.
    wxMemoryDC dc;
    dc.SetFont(font);
    while (font.GetPointSize() > 6 && dc.GetTextExtent("Wg").y > rowHeight)
    {
        font.SetPointSize(font.GetPointSize() - 1);
        dc.SetFont(font);
    }
    return font;
}

unsigned char Darker(unsigned char component)
{
    return static_cast<unsigned char>(component - 25);
}
} // namespace

NoteMenu::NoteMenu(Note* note, const wxPoint& pos)
    : wxFrame(nullptr, -1, "", pos, wxSize(88, 115), wxNO_BORDER | wxFRAME_NO_TASKBAR), note(note)
{
    KeepBorderlessSize(*this);
    // OnPaint covers every pixel, so nothing is erased before it.
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    Bind(wxEVT_ACTIVATE, &NoteMenu::OnActivate, this);
    Bind(wxEVT_PAINT, &NoteMenu::OnPaint, this);
    Bind(wxEVT_PAINT, &NoteMenu::OnFirstPaint, this);
    Bind(wxEVT_CHAR_HOOK, &NoteMenu::OnCharHook, this);

    for (size_t i = 0; i < swatches.size(); ++i)
    {
        const Swatch& swatch = swatchTable[i];
        swatches[i] = new ColorButton(this, -1, "", wxColour(swatch.red, swatch.green, swatch.blue),
                                      swatch.position, wxSize(24, 16), wxNO_BORDER);
    }
    for (size_t i = 0; i < swatches.size(); ++i)
    {
        ColorButton* swatch = swatches[i];
        swatch->Bind(wxEVT_BUTTON, &NoteMenu::OnSwatchClick, this);
        DescribeToAssistiveTech(
            *swatch, AccessibleRole::RadioButton, swatchTable[i].name,
            [swatch] { swatch->SendClickEvent(); },
            [swatch, note] { return swatch->GetBackgroundColour() == note->GetNoteColour(); });
    }

    const wxFont font = PopupFont();

    onTopBox = new FlatCheckBox(this, -1, "On Top", wxPoint(8, 66), wxSize(72, 13), wxNO_BORDER);
    onTopBox->Bind(wxEVT_CHECKBOX, &NoteMenu::OnOnTopClick, this);
    onTopBox->SetLabelFont(font);
    onTopBox->SetValue(note->GetOnTop());

    wordWrapBox =
        new FlatCheckBox(this, -1, "Word Wrap", wxPoint(8, 81), wxSize(72, 13), wxNO_BORDER);
    wordWrapBox->Bind(wxEVT_CHECKBOX, &NoteMenu::OnWordWrapClick, this);
    wordWrapBox->SetLabelFont(font);
    wordWrapBox->SetValue(note->GetWordWrap());

    setFontButton = new ColorButton(this, -1, "Set Font", GetBackgroundColour(), wxPoint(8, 96),
                                    wxSize(72, 17), wxNO_BORDER);
    setFontButton->SetHoverColour(wxColour(0, 0, 0));
    setFontButton->SetFont(font);
    setFontButton->Bind(wxEVT_BUTTON, &NoteMenu::OnSetFontClick, this);

    for (FlatCheckBox* box : {onTopBox, wordWrapBox})
        DescribeToAssistiveTech(
            *box, AccessibleRole::CheckBox, box->label->GetLabel(), [box] { box->Toggle(); },
            [box] { return box->GetValue(); });
    DescribeToAssistiveTech(*setFontButton, AccessibleRole::PushButton, "Set Font",
                            [this] { setFontButton->SendClickEvent(); });
    NameForAssistiveTech(*this, "Note options");
}

NoteMenu::~NoteMenu() = default;

void NoteMenu::OnFirstPaint(wxPaintEvent& event)
{
    // The popup must be active, or a click elsewhere would not close it. A window manager does
    // not activate a borderless frame without a taskbar entry when it is shown, and a raise
    // before the frame is mapped is lost; by its first paint it is mapped.
    Unbind(wxEVT_PAINT, &NoteMenu::OnFirstPaint, this);
    if (!IsActive())
        Raise();
    event.Skip();
}

void NoteMenu::OnActivate(wxActivateEvent& event)
{
    // The creator colours the popup after building it; the button follows here.
    setFontButton->SetBackgroundColour(GetBackgroundColour());
    if (!event.GetActive())
        Close(true);
}

void NoteMenu::FocusCurrentColour()
{
    std::size_t current = 0;
    for (std::size_t i = 0; i < swatches.size(); ++i)
        if (swatches[i]->GetBackgroundColour() == note->GetNoteColour())
            current = i;
    FocusControl(current);
}

wxWindow* NoteMenu::Control(std::size_t index) const
{
    if (index < swatches.size())
        return swatches[index];
    if (index == swatches.size())
        return onTopBox;
    return index == swatches.size() + 1 ? static_cast<wxWindow*>(wordWrapBox) : setFontButton;
}

void NoteMenu::FocusControl(std::size_t index)
{
    // The frame is the popup's own, drawn around the control in the gap beside it: it stands out
    // on every colour the popup takes, and leaves the control as it is.
    if (focused)
        RefreshRect(Control(*focused)->GetRect().Inflate(1));
    focused = index;
    RefreshRect(Control(index)->GetRect().Inflate(1));
    // The toolkit's focus follows, so that a screen reader says where the keyboard is.
    Control(index)->SetFocus();
}

std::size_t NoteMenu::ArrowTarget(std::size_t from, int key) const
{
    constexpr std::size_t columns = 3;
    const std::size_t last = swatches.size() + 2;
    if (from < swatches.size())
    {
        const std::size_t row = from / columns;
        const std::size_t column = from % columns;
        switch (key)
        {
        case WXK_LEFT:
            return column > 0 ? from - 1 : from;
        case WXK_RIGHT:
            return column + 1 < columns ? from + 1 : from;
        case WXK_UP:
            return row > 0 ? from - columns : from;
        default:
            // Below the last row: the first check box.
            return from + columns < swatches.size() ? from + columns : swatches.size();
        }
    }
    if (key == WXK_UP)
        return from == swatches.size() ? swatches.size() - columns + swatchColumn : from - 1;
    if (key == WXK_DOWN)
        return from < last ? from + 1 : from;
    return from;
}

void NoteMenu::ChooseFocused()
{
    const std::size_t index = *focused;
    if (index < swatches.size())
        swatches[index]->SendClickEvent();
    else if (index == swatches.size())
        onTopBox->Toggle();
    else if (index == swatches.size() + 1)
        wordWrapBox->Toggle();
    else
        setFontButton->SendClickEvent();
}

void NoteMenu::OnCharHook(wxKeyEvent& event)
{
    const int key = event.GetKeyCode();
    const int modifiers = event.GetModifiers();
    // Escape leaves the popup as a click elsewhere does, changing nothing.
    if (key == WXK_ESCAPE && modifiers == wxMOD_NONE)
    {
        Close(true);
        note->Activate();
        return;
    }
    const std::size_t count = swatches.size() + 3;
    const bool arrow = key == WXK_LEFT || key == WXK_RIGHT || key == WXK_UP || key == WXK_DOWN;
    const bool tab = key == WXK_TAB && (modifiers == wxMOD_NONE || modifiers == wxMOD_SHIFT);
    if ((arrow && modifiers == wxMOD_NONE) || tab)
    {
        // The first key after the pointer opened the popup shows where the keyboard is.
        if (!focused)
            FocusCurrentColour();
        else if (tab)
            FocusControl(modifiers == wxMOD_SHIFT ? (*focused + count - 1) % count
                                                  : (*focused + 1) % count);
        else
        {
            if (key == WXK_DOWN && *focused < swatches.size())
                swatchColumn = *focused % 3;
            FocusControl(ArrowTarget(*focused, key));
        }
        return;
    }
    if (focused && modifiers == wxMOD_NONE &&
        (key == WXK_SPACE || key == WXK_RETURN || key == WXK_NUMPAD_ENTER))
    {
        ChooseFocused();
        return;
    }
    event.Skip();
}

void NoteMenu::OnPaint(wxPaintEvent&)
{
    wxAutoBufferedPaintDC dc(this);
    const wxSize size = GetClientSize();
    FillRect(dc, wxRect(size), GetBackgroundColour());
    DrawFrame(dc, wxRect(size), lineColour);
    FillRect(dc, wxRect(0, separatorY, size.x, 1), lineColour);
    if (focused)
        DrawFrame(dc, Control(*focused)->GetRect().Inflate(1), *wxBLACK);
}

void NoteMenu::OnSwatchClick(wxCommandEvent& event)
{
    const wxColour colour = static_cast<wxWindow*>(event.GetEventObject())->GetBackgroundColour();
    const wxColour title(Darker(colour.Red()), Darker(colour.Green()), Darker(colour.Blue()));
    note->SetColours(colour, title);
    note->Refresh();
    Close(true);
    note->Activate();
}

void NoteMenu::OnOnTopClick(wxCommandEvent&)
{
    note->SetOnTop(onTopBox->GetValue());
    Close(true);
    note->Activate();
}

void NoteMenu::OnWordWrapClick(wxCommandEvent&)
{
    note->SetWordWrap(wordWrapBox->GetValue());
    Close(true);
    note->Activate();
}

void NoteMenu::OnSetFontClick(wxCommandEvent&)
{
    // Closed here, like every other choice: some window managers (metacity, marco, mutter) do
    // not give a new dialog the activation, so the popup would not close by losing it. The
    // button's release handling is still running below this handler: open the dialog from the
    // note once this click is over.
    Close(true);
    Note* target = note;
    target->CallAfter(
        [target]
        {
            FontDialog dialog(target, target->GetFontData());
            if (dialog.ShowModal() == wxID_OK)
                target->SetFontData(dialog.GetFontData());
            target->Activate();
        });
}

#pragma once

#include "platform/LateStyle.h"

#include <wx/colour.h>
#include <wx/fontdata.h>
#include <wx/frame.h>

#include <memory>
#include <optional>
#include <string_view>

class CornerSizer;
struct NoteEvents;
class NoteTextCtrl;
class PlaceTracker;
class Titlebar;
class wxDC;

/// One sticky note: a borderless frame with a title strip, two corner grips and a text area.
class Note : public LateStyle<wxFrame>
{
public:
    Note();
    ~Note() override;

    /// Shows a hidden note exactly where it stood when it was hidden.
    bool Show(bool show = true) override;
    /// The toolkit's idle upkeep of the note's windows, without idle events: none of them
    /// handles one (see RunIdleUpkeep).
    bool SendIdleEvents(wxIdleEvent& event) override;
    /// Where the note stands on the screen (for a hidden note: where it stood when hidden),
    /// from its own record, whatever the toolkit's cached position says.
    wxPoint GetPlace() const;
    /// Makes the note the active window with the keyboard in its text. Needed wherever another
    /// window of the program had the keyboard: the window manager gives it back to nothing.
    void Activate();
    /// Asks the user whether to delete the note; true for OK. After Cancel the note is active
    /// again.
    bool ConfirmDelete();

    void SetColours(wxColour note, wxColour title);
    wxColour GetNoteColour() const;
    wxColour GetTitleColour() const;
    void SetOnTop(bool top);
    bool GetOnTop() const;
    /// Replaces the text control by one that wraps (or scrolls horizontally), when the mode
    /// changes.
    void SetWordWrap(bool wrap);
    bool GetWordWrap() const;
    void SetText(wxString text);
    /// Puts `text` in place of the note's text as a change made elsewhere: the keyboard stays
    /// where it is, and nothing counts as typed.
    void ShowText(const wxString& text);
    /// The text as the data file holds it: UTF-8, every line break a single LF (see
    /// NoteTextCtrl::GetStoredText).
    std::string_view GetText() const;
    /// Applies the chosen font and the colour of `data` to the text.
    void SetFontData(wxFontData data);
    /// Applies the font and colour of `data` as a change made elsewhere: the keyboard stays
    /// where it is.
    void ShowFontData(const wxFontData& data);
    /// The text's font (as initial font) and colour.
    wxFontData GetFontData() const;
    wxVisualAttributes GetDefaultAttributes() const override;
    /// Whether the note changed since it was last saved on leaving it.
    bool IsDirty() const { return dirty; }

    /// Who hears what the user does to the note (`events` must outlive it); nothing is told
    /// while there is none.
    void SetEvents(const NoteEvents* events) { this->events = events; }
    /// The title strip tells: the left button came up after a press on it.
    void StripReleased();
    /// The title strip tells: its menu button asks for the options popup at `at`, by the
    /// pointer or for the keyboard.
    void OptionsRequested(const wxPoint& at, bool byKeyboard);
    /// Whether the note is being moved or sized by the keyboard (Ctrl+Shift+M): the arrow keys
    /// move it, with Shift they change its size, Enter ends it and Escape puts it back.
    bool IsPlacedByKeys() const { return placedFrom.has_value(); }

    Titlebar* titlebar = nullptr;
    CornerSizer* rightGrip = nullptr;
    CornerSizer* bottomGrip = nullptr;
    NoteTextCtrl* textCtrl = nullptr;

private:
    bool wordWrap = true;
    bool onTop = false;
    bool dirty = false;
    const NoteEvents* events = nullptr;
    wxColour noteColour;
    std::unique_ptr<PlaceTracker> placeTracker;
    /// Where the note stood when the keyboard began to move or size it.
    std::optional<wxRect> placedFrom;
    /// Where the keys have put it since: each key steps from there, not from where the window
    /// manager has got to.
    wxRect placedTo;

    /// Tells the keeper of the notes that `values` (NoteValue flags) changed.
    void Tell(unsigned values);
    void OnSize(wxSizeEvent& event);
    void OnActivate(wxActivateEvent& event);
    void OnTextUpdated(wxCommandEvent& event);
    void OnClose(wxCloseEvent& event);
    void OnCharHook(wxKeyEvent& event);
    /// A key while the keyboard moves or sizes the note; false for a key that ends it and
    /// goes on as usual.
    bool PlaceByKey(const wxKeyEvent& event);
    /// Ends moving or sizing by the keyboard, back where it began when not `keep`.
    void EndPlacingByKeys(bool keep);
    void OnPaint(wxPaintEvent& event);
    void DrawBackground(wxDC& dc);
};

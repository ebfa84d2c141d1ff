#pragma once

#include <wx/fontdata.h>

class wxWindow;

/// What the tray icon asks of the application, and the little it must know of it. The icon
/// never reaches for the application itself.
class TrayHost
{
public:
    virtual ~TrayHost() = default;

    /// A new empty note in front (New Sticky, the double-click).
    virtual void NewNote() = 0;
    /// Every shown note to the front (a press).
    virtual void RaiseAllNotes() = 0;
    /// The Hide All command: every note hidden or shown again, and saved.
    virtual void HideAllCommand() = 0;
    virtual bool IsHideAll() const = 0;
    /// The default font and text colour of new notes.
    virtual wxFontData DefaultFontData() const = 0;
    /// The Default Font command after OK: new defaults, saved.
    virtual void DefaultFontChosen(const wxFontData& data) = 0;
    /// Whether a modal dialog (the Delete? question, a font dialog) is open.
    virtual bool IsModalDialogOpen() const = 0;
    /// The window the tray's dialogs belong to.
    virtual wxWindow* DialogParent() const = 0;
    /// The Exit command.
    virtual void ExitCommand() = 0;
};

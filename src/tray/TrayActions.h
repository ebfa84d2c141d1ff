#pragma once

#include <wx/fontdata.h>

#include <functional>

class wxWindow;

/// What the tray icon asks of the application, and the little it must know of it: the
/// functions the application gives the icon. The icon never reaches for the application.
struct TrayActions
{
    /// A new empty note in front (New Sticky, the double-click).
    std::function<void()> newNote;
    /// The All Notes window, in front.
    std::function<void()> allNotes;
    /// Every shown note to the front (a press).
    std::function<void()> raiseAllNotes;
    /// The Hide All command: every note hidden or shown again, and saved.
    std::function<void()> hideAll;
    std::function<bool()> isHideAll;
    /// The default font and text colour of new notes.
    std::function<wxFontData()> defaultFontData;
    /// The Default Font command after OK: new defaults, saved.
    std::function<void(const wxFontData&)> defaultFontChosen;
    /// Whether a modal dialog (the Delete? question, a font dialog) is open.
    std::function<bool()> isModalDialogOpen;
    /// The window the tray's dialogs belong to.
    std::function<wxWindow*()> dialogParent;
    /// The Exit command.
    std::function<void()> exit;
};

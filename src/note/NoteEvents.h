#pragma once

#include <wx/gdicmn.h>

#include <functional>

class Note;

/// The values of a note that can change, as flags.
enum NoteValue : unsigned
{
    notePlace = 1 << 0, ///< its place and size
    noteColours = 1 << 1,
    noteOnTop = 1 << 2,
    noteWordWrap = 1 << 3,
    noteFont = 1 << 4, ///< its font and text colour
    noteText = 1 << 5,
    noteHidden = 1 << 6, ///< whether it is hidden by itself
    everyNoteValue = (1 << 7) - 1,
};

/// What a note tells whoever keeps the notes about what the user did to it: the functions that
/// the keeper gives each note. A note never reaches for the application.
struct NoteEvents
{
    /// The user typed into the note (an edit, an undo or a redo).
    std::function<void(Note&)> typed;
    /// The note became the active window (the one typed into), or stopped being it.
    std::function<void(Note&, bool active)> activated;
    /// The note lost the activation with changes it has not seen saved.
    std::function<void(Note&)> left;
    /// The left button came up after a press on the note's title strip: a drag or a click.
    std::function<void(Note&)> released;
    /// The note was closed, which deletes it; the note is still whole.
    std::function<void(Note&)> closed;
    /// Values of the note (NoteValue flags) changed: the user moved or resized it or chose in
    /// its options popup, or the program gave it a new text. Typing is told apart.
    std::function<void(Note&, unsigned values)> changed;
    /// The note's options popup is asked for, its top-left corner at `at` (screen
    /// coordinates), by the keyboard (the popup then takes it) or by the pointer.
    std::function<void(Note&, const wxPoint& at, bool byKeyboard)> optionsRequested;
    /// Ctrl+F: the user looks for a note.
    std::function<void(Note&)> findRequested;
    /// Ctrl+Shift+N: the user asks for a new note, as New Sticky makes it.
    std::function<void(Note&)> newNoteRequested;
};

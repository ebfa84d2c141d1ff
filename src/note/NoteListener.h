#pragma once

#include <wx/gdicmn.h>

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
    everyNoteValue = (1 << 6) - 1,
};

/// What a note tells whoever keeps the notes about what the user did to it. A note never
/// reaches for the application: the application listens.
class NoteListener
{
public:
    virtual ~NoteListener() = default;

    /// The user typed into the note (an edit, an undo or a redo).
    virtual void NoteTyped(Note& note) = 0;
    /// The note became the active window (the one typed into), or stopped being it.
    virtual void NoteActivated(Note& note, bool active) = 0;
    /// The note lost the activation with changes it has not reported saved.
    virtual void NoteLeft(Note& note) = 0;
    /// The left button came up after a press on the note's title strip: a drag or a click.
    virtual void NoteReleased(Note& note) = 0;
    /// The note was closed, which deletes it; the note is still whole.
    virtual void NoteClosed(Note& note) = 0;
    /// Values of the note (NoteValue flags) changed: the user moved or resized it or chose in
    /// its options popup, or the program gave it a new text. Typing is told apart (NoteTyped).
    virtual void NoteChanged(Note& note, unsigned values) = 0;
    /// The note's options popup is asked for, its top-left corner at `at` (screen
    /// coordinates).
    virtual void NoteOptionsRequested(Note& note, const wxPoint& at) = 0;
};

#pragma once

#include <wx/colour.h>
#include <wx/gdicmn.h>

// What every note shares: its colours when new, and the measures of its parts.

/// The body's colour of a new note, and the title strip's and grips' colour.
inline const wxColour defaultNoteColour{255, 255, 192};
inline const wxColour defaultTitleColour{230, 230, 167};

/// The size of a new note.
inline const wxSize defaultNoteSize{200, 100};
/// The smallest note the corner grips make; a stored note below it comes up at it.
constexpr int smallestNoteWidth = 80;
constexpr int smallestNoteHeight = 45;
/// How far a key moves a note or changes its size.
constexpr int keyStep = 10;

/// The margin around the title strip and the text, and the strip's height (that of its buttons).
constexpr int noteMargin = 5;
constexpr int stripHeight = 16;

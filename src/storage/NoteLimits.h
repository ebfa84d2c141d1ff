#pragma once

#include <cstddef>

/// The most bytes of text the reader keeps of one note. A note window takes seconds and many
/// times the text's size in memory to lay out a few megabytes; nobody reads more in a note.
constexpr std::size_t largestNoteText = 1 << 20;

/// The most notes Norvale shows from one file. Every note is a window of its own, and a desktop
/// with thousands of windows grows slow at everything; nobody keeps more notes on a screen.
constexpr std::size_t largestNoteCount = 2000;

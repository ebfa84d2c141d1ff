#pragma once

#include "storage/DataFile.h"

#include <wx/gdicmn.h>
#include <wx/string.h>

#include <cstddef>
#include <string>

// The notes of the start-up comparison: Norvale's data file and the floor program show the
// same number of notes, at the same places, with the same text.

/// The i-th note's place and size: 200 x 100, spread over a 1280 x 800 screen.
inline wxRect BenchNoteRect(int i)
{
    return wxRect(20 + (i * 37) % 1040, 20 + (i * 23) % 660, 200, 100);
}

/// About 600 bytes of text in a few paragraphs, different for every note.
inline wxString BenchNoteText(int i)
{
    return wxString::Format(
        "Note %d: things to do this week\n"
        "Call the garage about the winter tyres and ask whether the brake pads need changing "
        "before the long drive at the end of the month.\n"
        "Buy bread, milk, coffee beans, two lemons, a bag of rice and something for the "
        "neighbours' dinner on Saturday evening.\n"
        "Send the quarterly figures to accounting by Thursday noon; check the travel claims "
        "from March first, they were missing two receipts last time.\n"
        "Book the dentist, water the plants, return the library books (due on the 14th).",
        i);
}

/// Lines of a to-do list, as many as fit in `bytes`: the text of a note of about that size.
inline std::string BenchLines(std::size_t bytes)
{
    const std::string line = "Buy milk, call the bank about the card, water the plants.\n";
    std::string text;
    while (text.size() + line.size() <= bytes)
        text += line;
    return text;
}

/// The i-th note as the data file holds it: at its place, in 10-point Sans, holding `text`.
inline StoredNote BenchStoredNote(int i, std::string text)
{
    const wxRect rect = BenchNoteRect(i);
    StoredNote note;
    note.rect = NoteRect{rect.x, rect.y, rect.width, rect.height};
    note.font.faceName = "Sans";
    note.font.pointSize = 10;
    note.text = std::move(text);
    return note;
}

#pragma once

#include "storage/DataFile.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

/// A note of `text` with every other value as a new one has it, at (`x`, 20).
inline StoredNote TextNote(const std::string& text, int x = 10)
{
    StoredNote note;
    note.rect = {x, 20, 200, 100};
    note.text = text;
    return note;
}

/// The texts of `notes`, in their order.
inline std::vector<std::string> Texts(const std::vector<StoredNote>& notes)
{
    std::vector<std::string> texts;
    for (const StoredNote& note : notes)
        texts.push_back(note.text);
    return texts;
}

/// A readable form of a stored note, for comparisons whose failures say what differs.
inline std::string Describe(const StoredNote& note)
{
    const NoteRect& r = note.rect;
    return std::string(RectToString(r.x, r.y, r.width, r.height).utf8_str()) + " | " +
           std::string(ColourToString(note.noteColour).utf8_str()) + " | " +
           std::string(ColourToString(note.titleColour).utf8_str()) + " | " +
           (note.onTop ? "top" : "-") + " | " + (note.wordWrap ? "wrap" : "-") + " | " +
           (note.hiddenAlone ? "hidden" : "-") + " | " +
           std::string(FontDescriptionToString(note.font).utf8_str()) + " | " +
           std::string(ColourToString(note.textColour).utf8_str()) + " | [" +
           note.text + "]";
}

inline void ExpectSameNotes(const std::vector<StoredNote>& actual,
                            const std::vector<StoredNote>& expected)
{
    // Leaves this helper when the counts differ, so the loop never indexes past the end of
    // `expected`.
    ASSERT_EQ(actual.size(), expected.size());
    for (size_t i = 0; i < actual.size(); ++i)
    {
        EXPECT_EQ(Describe(actual[i]), Describe(expected[i])) << "note " << i;
        // The text form cuts a face name at a comma, so "A,B" and "A" print alike; only this check
        // tells them apart.
        EXPECT_TRUE(actual[i].font == expected[i].font) << "note " << i;
    }
}

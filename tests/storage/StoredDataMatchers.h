#pragma once

#include "storage/DataFile.h"

#include <gtest/gtest.h>

#include <string>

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
    ASSERT_EQ(actual.size(), expected.size());
    for (size_t i = 0; i < actual.size(); ++i)
    {
        EXPECT_EQ(Describe(actual[i]), Describe(expected[i])) << "note " << i;
        EXPECT_TRUE(actual[i].font == expected[i].font) << "note " << i;
    }
}

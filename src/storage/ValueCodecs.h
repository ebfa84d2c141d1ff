#pragma once

#include <wx/colour.h>
#include <wx/font.h>
#include <wx/string.h>

/// A rectangle as read from the data file: the note's screen position and outer size.
struct NoteRect
{
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;

    bool operator==(const NoteRect& other) const
    {
        return x == other.x && y == other.y && width == other.width && height == other.height;
    }
};

/// The stored fields of a font, kept apart from wxFont so that the data file can be read and
/// written without a toolkit font. An empty face name stands for the toolkit's default face.
struct FontDescription
{
    wxString faceName;
    int pointSize = 0;
    bool italic = false;
    bool bold = false;
    bool underline = false;
    bool strikethrough = false;

    bool operator==(const FontDescription& other) const;
};

wxString BoolToString(bool value);
/// True when the whole text, read as one number, is not 0.
bool StringToBool(const wxString& text);
wxString RectToString(int x, int y, int width, int height);
NoteRect StringToRect(const wxString& text);
wxString ColourToString(const wxColour& colour);
/// Each component keeps the low 8 bits of the number read.
wxColour StringToColour(const wxString& text);
wxString FontToString(const wxFont& font);
wxFont StringToFont(const wxString& text);

// The same forms, reporting whether the text held every field the form needs. Missing fields
// read as 0 either way.
bool ReadRect(const wxString& text, NoteRect& rect);
bool ReadColour(const wxString& text, wxColour& colour);
bool ReadFontDescription(const wxString& text, FontDescription& font);
/// Reads one number; false when the text holds no digits (the value is then 0).
bool ReadNumber(const wxString& text, int& value);

/// The font form of a description. The face name is cut at the first comma, line break or NUL,
/// and an empty one is written as the toolkit's default face, so the text always reads back.
wxString FontDescriptionToString(const FontDescription& font);
/// `font` as the data file keeps it: the face name cut before the first character the form
/// cannot hold, an empty one as the default face.
FontDescription KeptFontDescription(FontDescription font);
FontDescription StringToFontDescription(const wxString& text);
FontDescription DescribeFont(const wxFont& font);
/// A toolkit font for a description; a point size the toolkit cannot draw is brought into range.
wxFont FontFromDescription(const FontDescription& font);

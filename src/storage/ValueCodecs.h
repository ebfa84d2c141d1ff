#pragma once

#include <wx/string.h>

/// The point size of a new note's font; stands in for a size that is not positive.
constexpr int defaultPointSize = 10;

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

/// A colour as the data file keeps it: 8 bits each of red, green and blue.
struct Rgb
{
    unsigned char red = 0;
    unsigned char green = 0;
    unsigned char blue = 0;

    bool operator==(const Rgb& other) const
    {
        return red == other.red && green == other.green && blue == other.blue;
    }
    bool operator!=(const Rgb& other) const { return !(*this == other); }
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
wxString ColourToString(Rgb colour);
/// Each component keeps the low 8 bits of the number read.
Rgb StringToColour(const wxString& text);

// The same forms, reporting whether the text held every field the form needs. Missing fields
// read as 0 either way.
bool ReadRect(const wxString& text, NoteRect& rect);
bool ReadColour(const wxString& text, Rgb& colour);
bool ReadFontDescription(const wxString& text, FontDescription& font);
/// Reads one number; false when the text holds no digits (the value is then 0).
bool ReadNumber(const wxString& text, int& value);

/// The font form of a description. The face name is cut at the first comma, line break or NUL;
/// an empty one is written as an empty field, which the reader takes for the default face.
wxString FontDescriptionToString(const FontDescription& font);
/// `font` as the data file keeps it: the face name cut before the first character the form
/// cannot hold, an empty one as `defaultFace` (the toolkit's name for the face it draws by
/// default), which every reader of the form understands.
FontDescription KeptFontDescription(FontDescription font, const wxString& defaultFace);
FontDescription StringToFontDescription(const wxString& text);
/// The point size a toolkit font is made in for a stored one: a size that is not positive as
/// the size of new notes, and none beyond what the toolkit can draw.
int DrawablePointSize(int pointSize);

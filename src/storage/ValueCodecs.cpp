#include "storage/ValueCodecs.h"

#include <charconv>
#include <climits>
#include <vector>

namespace
{
// Pango overflows (and wx asserts) on sizes in the millions; no one writes notes larger.
constexpr int largestPointSize = 1000;

std::string Number(int number)
{
    char digits[16];
    const std::to_chars_result end = std::to_chars(digits, digits + sizeof digits, number);
    return std::string(digits, end.ptr);
}

/// `text`, then each of `numbers` after a comma.
template <typename... Numbers> std::string Joined(std::string text, Numbers... numbers)
{
    for (const int number : {int(numbers)...})
    {
        text += ',';
        text += Number(number);
    }
    return text;
}

bool IsSpace(wxUniChar c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

/// Cuts at commas; a run of commas is one separator and empty fields do not exist.
std::vector<wxString> SplitFields(const wxString& text)
{
    std::vector<wxString> fields;
    wxString field;
    for (wxUniChar c : text)
    {
        if (c != ',')
            field += c;
        else if (!field.empty())
        {
            fields.push_back(field);
            field.clear();
        }
    }
    if (!field.empty())
        fields.push_back(field);
    return fields;
}

int FieldNumber(const std::vector<wxString>& fields, size_t index)
{
    int value = 0;
    if (index < fields.size())
        ReadNumber(fields[index], value);
    return value;
}

/// `face` cut before the first character the font form cannot hold: it has no escapes, so a
/// comma or line break would shift every later field, and a NUL would end the text early.
wxString FormFaceName(const wxString& face)
{
    static const wxString cuts(L",\r\n\0", 4);
    return face.substr(0, face.find_first_of(cuts));
}

unsigned char Low8Bits(int value)
{
    return static_cast<unsigned char>(value & 0xFF);
}

} // namespace

bool FontDescription::operator==(const FontDescription& other) const
{
    return faceName == other.faceName && pointSize == other.pointSize && italic == other.italic &&
           bold == other.bold && underline == other.underline &&
           strikethrough == other.strikethrough;
}

bool ReadNumber(const wxString& text, int& value)
{
    auto it = text.begin();
    while (it != text.end() && IsSpace(*it))
        ++it;
    bool negative = false;
    if (it != text.end() && (*it == '-' || *it == '+'))
    {
        negative = *it == '-';
        ++it;
    }
    long long magnitude = 0;
    bool digits = false;
    for (; it != text.end() && *it >= '0' && *it <= '9'; ++it)
    {
        digits = true;
        // Saturate instead of overflowing; the extra one keeps INT_MIN reachable.
        if (magnitude <= static_cast<long long>(INT_MAX) + 1)
            magnitude = magnitude * 10 + (*it - '0');
    }
    if (negative)
        magnitude = -magnitude;
    if (magnitude > INT_MAX)
        magnitude = INT_MAX;
    if (magnitude < INT_MIN)
        magnitude = INT_MIN;
    value = static_cast<int>(magnitude);
    return digits;
}

wxString BoolToString(bool value)
{
    return value ? L"1" : L"0";
}

bool StringToBool(const wxString& text)
{
    int value = 0;
    ReadNumber(text, value);
    return value != 0;
}

wxString RectToString(int x, int y, int width, int height)
{
    return wxString::FromUTF8(Joined(Number(x), y, width, height));
}

bool ReadRect(const wxString& text, NoteRect& rect)
{
    const std::vector<wxString> fields = SplitFields(text);
    rect.x = FieldNumber(fields, 0);
    rect.y = FieldNumber(fields, 1);
    rect.width = FieldNumber(fields, 2);
    rect.height = FieldNumber(fields, 3);
    return fields.size() >= 4;
}

NoteRect StringToRect(const wxString& text)
{
    NoteRect rect;
    ReadRect(text, rect);
    return rect;
}

wxString ColourToString(Rgb colour)
{
    return wxString::FromUTF8(Joined(Number(colour.red), colour.green, colour.blue));
}

bool ReadColour(const wxString& text, Rgb& colour)
{
    const std::vector<wxString> fields = SplitFields(text);
    colour = {Low8Bits(FieldNumber(fields, 0)), Low8Bits(FieldNumber(fields, 1)),
              Low8Bits(FieldNumber(fields, 2))};
    return fields.size() >= 3;
}

Rgb StringToColour(const wxString& text)
{
    Rgb colour;
    ReadColour(text, colour);
    return colour;
}

wxString FontDescriptionToString(const FontDescription& font)
{
    const wxString face = FormFaceName(font.faceName);
    return wxString::FromUTF8(Joined(face.utf8_string(), font.pointSize, font.italic, font.bold,
                                     font.underline, font.strikethrough));
}

FontDescription KeptFontDescription(FontDescription font, const wxString& defaultFace)
{
    font.faceName = FormFaceName(font.faceName);
    if (font.faceName.empty())
        font.faceName = defaultFace;
    return font;
}

bool ReadFontDescription(const wxString& text, FontDescription& font)
{
    std::vector<wxString> fields = SplitFields(text);
    // A text that starts with a comma and has one field too few lost its face name; the
    // other fields are still where they belong.
    const bool faceMissing = text.StartsWith(",") && fields.size() == 5;
    if (faceMissing)
        fields.insert(fields.begin(), wxString());
    font.faceName = fields.empty() ? wxString() : fields[0];
    font.pointSize = FieldNumber(fields, 1);
    font.italic = FieldNumber(fields, 2) != 0;
    font.bold = FieldNumber(fields, 3) != 0;
    font.underline = FieldNumber(fields, 4) != 0;
    font.strikethrough = FieldNumber(fields, 5) != 0;
    return fields.size() >= 6;
}

FontDescription StringToFontDescription(const wxString& text)
{
    FontDescription font;
    ReadFontDescription(text, font);
    return font;
}

int DrawablePointSize(int pointSize)
{
    if (pointSize < 1)
        return defaultPointSize;
    return pointSize > largestPointSize ? largestPointSize : pointSize;
}

#include "app/ToolkitValues.h"

wxColour ToolkitColour(Rgb colour)
{
    return wxColour(colour.red, colour.green, colour.blue);
}

Rgb StoredColour(const wxColour& colour)
{
    if (!colour.IsOk())
        return Rgb();
    return {colour.Red(), colour.Green(), colour.Blue()};
}

FontDescription DescribeFont(const wxFont& font)
{
    const wxFont usable = font.IsOk() ? font : wxFont(wxFontInfo(defaultPointSize));
    FontDescription description;
    description.faceName = usable.GetFaceName();
    description.pointSize = usable.GetPointSize();
    description.italic = usable.GetStyle() == wxFONTSTYLE_ITALIC;
    description.bold = usable.GetWeight() == wxFONTWEIGHT_BOLD;
    description.underline = usable.GetUnderlined();
    description.strikethrough = usable.GetStrikethrough();
    return description;
}

wxFont FontFromDescription(const FontDescription& font)
{
    wxFontInfo info(DrawablePointSize(font.pointSize));
    // Set through wxFontInfo: wxFont::SetFaceName would reject faces not installed here, and
    // a file from another machine names such faces.
    if (!font.faceName.empty())
        info.FaceName(font.faceName);
    info.Italic(font.italic).Bold(font.bold).Underlined(font.underline);
    info.Strikethrough(font.strikethrough);
    return wxFont(info);
}

wxString DefaultFaceName()
{
    // Asked at every save: the toolkit's settings do not change under a running program.
    static const wxString face = wxFont(wxFontInfo(defaultPointSize)).GetFaceName();
    return face;
}

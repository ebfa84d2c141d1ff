#pragma once

#include "storage/ValueCodecs.h"

#include <wx/colour.h>
#include <wx/font.h>
#include <wx/string.h>

// The stored forms of colours and fonts, turned into the toolkit's and back: the data file is
// read and written without the toolkit, the windows draw with it.

wxColour ToolkitColour(Rgb colour);
/// An unset colour is stored as black.
Rgb StoredColour(const wxColour& colour);
/// A font as the data file keeps it; a slanted style and weights other than bold are plain.
FontDescription DescribeFont(const wxFont& font);
/// A toolkit font for a description; a point size the toolkit cannot draw is brought into range.
wxFont FontFromDescription(const FontDescription& font);
/// The toolkit's name for the face it draws when a font names none.
wxString DefaultFaceName();

#pragma once

#include <wx/bitmap.h>

/// The bitmap of a built-in XPM image, decoded at its first use and shared from then on:
/// every note shows the same few images.
const wxBitmap& XpmBitmap(const char* const* xpm);

/*
 * Decodes each XPM array once, keyed by its address; map nodes never move, so returned references
 * stay valid.
 */
#include "images/XpmBitmap.h"

#include <map>

const wxBitmap& XpmBitmap(const char* const* xpm)
{
    static std::map<const char* const*, wxBitmap> decoded;
    const auto found = decoded.find(xpm);
    if (found != decoded.end())
        return found->second;
    return decoded.emplace(xpm, wxBitmap(xpm)).first->second;
}

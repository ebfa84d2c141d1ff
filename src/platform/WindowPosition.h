#pragma once

#include <wx/gdicmn.h>

class wxWindow;

/// Where the top-level window's outer top-left corner stands on the screen, as the X server
/// knows it once the window is mapped. wxGTK's own record of it can be left at (0,0) by a
/// configure event that arrives while the window manager is still placing a newly shown window.
wxPoint ScreenPosition(const wxWindow& window);

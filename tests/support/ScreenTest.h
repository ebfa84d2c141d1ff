#pragma once

#include <wx/colour.h>
#include <wx/gdicmn.h>
#include <wx/image.h>

#include <ostream>

class wxWindow;

/// How many of the X server's pixels GDK draws for one of the toolkit's (GDK_SCALE).
int Scale();

/// Shows a borderless top-level window and waits until it is on the screen where it asked to
/// be, so that real pointer input finds it.
void ShowOnScreen(wxWindow* window);

/// What the screen shows of `window`'s client area, once its pending painting is done, in the
/// toolkit's pixels.
wxImage Capture(wxWindow* window);

wxColour PixelAt(const wxImage& image, int x, int y);

/// Real pointer input through the X server, for what synthesised events cannot show: where
/// GTK delivers crossings and releases. Each call returns once the input has been handled.
void MovePointer(const wxPoint& screen);
void PressLeft();
void ReleaseLeft();
/// Moves the pointer where no test window is. Like all real input, it needs a window to exist.
void ParkPointer();

// Readable values in failure messages.
void PrintTo(const wxColour& colour, std::ostream* out);
void PrintTo(const wxPoint& point, std::ostream* out);
void PrintTo(const wxSize& size, std::ostream* out);
void PrintTo(const wxRect& rect, std::ostream* out);

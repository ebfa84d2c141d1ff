#pragma once

#include <wx/colour.h>
#include <wx/control.h>
#include <wx/gdicmn.h>

class wxDC;

// How the flat controls (buttons, check boxes, the note's strip and grips) paint and take the
// pointer, and how a note paints its own frame.

/// Fills `rect` with `colour`, by brush alone. A 1-pixel pen would do at scale 1, but wxGTK
/// shifts a pen's outline by half a device pixel to keep thin lines sharp, and at GDK_SCALE=2
/// that moves every stroked edge one device pixel up and left.
void FillRect(wxDC& dc, const wxRect& rect, const wxColour& colour);

/// Draws a 1-pixel frame in `colour` along the inside of `rect`, filled as FillRect fills.
void DrawFrame(wxDC& dc, const wxRect& rect, const wxColour& colour);

/// Fills the client area of `window` with its background colour, or with the system
/// button face when it has none. Shared by the program's flat controls.
void PaintBackground(wxWindow& window, wxDC& dc);

/// The default font and colours of a note's own plain controls (title strip, grips, image
/// buttons), whose GetDefaultAttributes return it. wx asks for them at every paint (a paint
/// context takes the window's font and colours), and for a control each answer is a look-up
/// in GTK's style machinery. They are the same for all of these controls, since nothing in a
/// note sets a font or colour that its children would inherit, so they are looked up once.
wxVisualAttributes NoteControlAttributes(const wxControl& control);

/// Called on a left-button press: ends the pointer grab that GTK takes on the pressed window,
/// so that the release, and the crossings before it, go to the window under the pointer.
/// Without it a press on one flat control and a release over another, or off any, would
/// still count as a click on the first.
void ReleasePressGrab(wxWindow& window);

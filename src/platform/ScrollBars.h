#pragma once

class wxWindow;

/// Gives a scrolled control (a multi-line text) scroll bars that stay on the screen while there
/// is something to scroll to. GTK's default overlay scroll bars show only while the pointer moves
/// over the control, so a line running past a note's edge looked like all there was.
void KeepScrollBarsShown(wxWindow& scrolled);

#pragma once

class wxTopLevelWindow;

/// Moves the window's X window to wx's position of it once realized, before it is first mapped.
/// (wxGTK realizes a run's first framed window early to learn its frame size, and openbox's
/// answer to that makes GTK forget the position, so the window would open at the top-left.)
void KeepInitialPlacement(wxTopLevelWindow& window);

#pragma once

class wxTopLevelWindow;

/// Keeps a borderless top-level window at exactly the size the program gives it, on every
/// window manager. Call it once, right after the window is created.
///
/// Before it first shows a window, wxGTK asks the window manager which frame the window will
/// get (_NET_REQUEST_FRAME_EXTENTS) and makes the window smaller by that frame, so that frame
/// and window together keep the size asked for. xfwm4 answers with the frame of a titled
/// window even for one that asks for no decorations, and reports the true, empty frame only
/// once the window is mapped; wx then counts the difference into the window's size instead of
/// growing it back, and every borderless window came up 10 x 34 pixels short. A borderless
/// window has no frame, so wx is kept from following frame reports for it at all.
void KeepBorderlessSize(wxTopLevelWindow& window);

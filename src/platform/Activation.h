#pragma once

class wxTopLevelWindow;
class wxWindow;

/// Activates the window as soon as the X server has mapped it. A window manager ignores a
/// request to activate a window it has not mapped yet, so Raise() right after Show() leaves a
/// new window inactive and typing goes elsewhere.
void ActivateWhenMapped(wxTopLevelWindow& window);
/// Puts `window` above the program's other windows without giving it the keyboard. The window
/// manager honours it while a window of the program is the active one.
void RaiseWithoutActivating(wxWindow& window);

#pragma once

class wxTopLevelWindow;

/// Activates the window as soon as the X server has mapped it. A window manager ignores a
/// request to activate a window it has not mapped yet, so Raise() right after Show() leaves a
/// new window inactive and typing goes elsewhere.
void ActivateWhenMapped(wxTopLevelWindow& window);

#pragma once

#include "platform/Monitors.h"

#include <wx/gdicmn.h>

#include <vector>

/// Where a note whose window covers `note` (screen coordinates) must stand so that the user
/// can reach it. That is `note` itself while a piece of its title strip that a pointer can
/// take hold of is on a monitor. Otherwise it is `note` moved the least distance that puts it
/// wholly on the nearest monitor's work area, made smaller only where it is bigger than that.
wxRect WithinReach(const wxRect& note, const std::vector<MonitorArea>& monitors);

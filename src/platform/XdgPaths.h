#pragma once

#include "platform/ProgramFile.h"

#include <wx/string.h>

/// $XDG_DATA_HOME, or ~/.local/share when it is unset or not absolute.
wxString XdgDataHome();
/// $XDG_CONFIG_HOME, or ~/.config when it is unset or not absolute.
wxString XdgConfigHome();
/// $XDG_STATE_HOME, or ~/.local/state when it is unset or not absolute.
wxString XdgStateHome();
/// Norvale's per-user data directory: <data home>/BrightfoldNorvale.
wxString UserDataDir();
/// ProgramFile() as text; empty when its bytes are not UTF-8.
wxString ExecutablePath();
/// Creates `dir` and every missing parent; new directories get `mode`. True when it exists.
bool MakeDirs(const wxString& dir, int mode);

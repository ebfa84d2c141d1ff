#pragma once

#include <wx/string.h>

/// $XDG_DATA_HOME, or ~/.local/share when it is unset or not absolute.
wxString XdgDataHome();
/// $XDG_CONFIG_HOME, or ~/.config when it is unset or not absolute.
wxString XdgConfigHome();
/// Norvale's per-user data directory: <data home>/BrightfoldNorvale.
wxString UserDataDir();
/// The path of the running executable, links resolved (/proc/self/exe).
wxString ExecutablePath();
/// Creates `dir` and every missing parent; new directories get `mode`. True when it exists.
bool MakeDirs(const wxString& dir, int mode);

#pragma once

#include <wx/string.h>

#include <string>

/// $XDG_DATA_HOME, or ~/.local/share when it is unset or not absolute.
wxString XdgDataHome();
/// $XDG_CONFIG_HOME, or ~/.config when it is unset or not absolute.
wxString XdgConfigHome();
/// $XDG_STATE_HOME, or ~/.local/state when it is unset or not absolute.
wxString XdgStateHome();
/// Norvale's per-user data directory: <data home>/BrightfoldNorvale.
wxString UserDataDir();
/// The path of the file that holds the program's code, links resolved, as the bytes the file
/// system has. Usually /proc/self/exe; for a program started through the dynamic loader
/// (`ld-linux.so.2 norvale`) that is the loader, so the file is found among the mappings.
std::string ProgramFile();
/// ProgramFile() as text; empty when its bytes are not UTF-8.
wxString ExecutablePath();
/// Creates `dir` and every missing parent; new directories get `mode`. True when it exists.
bool MakeDirs(const wxString& dir, int mode);

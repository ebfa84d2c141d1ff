#pragma once

#include <wx/string.h>

/// True when the per-user autostart entry for Norvale is present and not hidden.
bool IsAutoStartEnabled();

/// Writes the autostart entry for the running executable (enable) or removes it.
/// Failures are logged as warnings; the entry's real state is read afresh by the menu.
void SetAutoStartEntry(bool enable);

/// The path of the autostart entry: $XDG_CONFIG_HOME/autostart/norvale.desktop.
wxString AutoStartEntryPath();

/// What in `path` keeps a desktop session from starting it from an Exec value (a control
/// character, a percent sign), or empty when nothing does.
wxString ExecPathProblem(const wxString& path);

/// `argument` as one quoted argument of a desktop entry's Exec value, as the Exec rules read it
/// (the file's own string escaping comes on top when it is written); only for an argument
/// without an ExecPathProblem.
wxString QuoteExecArgument(const wxString& argument);

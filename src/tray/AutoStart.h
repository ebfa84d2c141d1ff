#pragma once

#include <wx/string.h>

/// True when the per-user autostart entry for Norvale is present and not hidden.
bool IsAutoStartEnabled();

/// Writes the autostart entry for the running executable (enable) or removes it.
/// Failures are logged as warnings; the entry's real state is read afresh by the menu.
void SetAutoStartEntry(bool enable);

/// The path of the autostart entry: $XDG_CONFIG_HOME/autostart/norvale.desktop.
wxString AutoStartEntryPath();

/// `argument` as one quoted argument of a desktop entry's Exec value, exactly as it is written
/// in the file. Empty when the argument holds a newline, which an Exec value cannot carry.
wxString QuoteExecArgument(const wxString& argument);

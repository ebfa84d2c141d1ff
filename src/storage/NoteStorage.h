#pragma once

#include <wx/string.h>

/// The full path of the data file; set once by LoadNotes.
extern wxString dataFilePath;

/// Finds the data file, reads it and builds the stored notes and options.
void LoadNotes();
/// Rewrites the data file whole from the application's options and notes.
void SaveNotes();

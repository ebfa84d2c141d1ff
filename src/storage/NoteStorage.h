#pragma once

#include <wx/string.h>

/// The full path of the data file; set by ClaimDataFile, empty while no file is claimed.
extern wxString dataFilePath;

/// Chooses the data file (beside the program or per user) and locks it against every other
/// Norvale for the rest of the run. False when it cannot: `problem` tells the user why, and
/// the file must be neither read nor written.
bool ClaimDataFile(wxString& problem);
/// Reads the claimed data file (claiming it first when none is) and builds the stored notes and
/// options. A termination signal (see CatchTerminationSignals) stops it between two notes and
/// abandons the file.
void LoadNotes();
/// Gives up the data file for the rest of the run: later saves write nothing.
void AbandonDataFile();
/// Rewrites the data file whole from the application's options and notes.
void SaveNotes();

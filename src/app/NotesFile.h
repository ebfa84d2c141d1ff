#pragma once

/// Reads the data file at the start and builds its notes and global options. A termination
/// signal (see CatchTerminationSignals) stops it between two notes and gives the file up.
void LoadNotes();
/// Rewrites the data file whole from the application's options and notes.
void SaveNotes();

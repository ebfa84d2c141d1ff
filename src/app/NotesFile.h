#pragma once

/// Reads the data file at the start and builds its notes and global options. A termination
/// signal (see CatchTerminationSignals) stops it between two notes and gives the file up.
void LoadNotes();
/// Rewrites the data file whole from the application's options and notes, after taking in what
/// was changed in it outside Norvale; false when the save failed.
bool SaveNotes();
/// Brings the notes on the screen up to changes made to the data file outside Norvale (a sync
/// engine bringing another machine's notes) by a three-way merge: nothing written here is lost.
/// True when the notes now hold more than the file, and must be saved.
bool FollowNotesFile();
/// Adds the notes of sync engines' conflict copies of the data file that are not among the
/// notes yet, saves, and removes the copies.
void TakeConflictCopies();

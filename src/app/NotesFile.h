#pragma once

#include <string>
#include <vector>

class ConflictCopies;

/// Reads the data file at the start and builds its notes and global options. A termination
/// signal (see CatchTerminationSignals) stops it between two notes and gives the file up.
void LoadNotes();
/// Rewrites the data file whole from the application's options and notes, after taking in what
/// was changed in it outside Norvale; false when the save failed, or waits for another
/// program to finish writing the file.
bool SaveNotes();
/// Saves at the end of the run; when that fails, puts the notes where they can be kept and
/// says where on standard error.
void SaveNotesAtEnd();
/// Brings the notes on the screen up to changes made to the data file outside Norvale (a sync
/// engine bringing another machine's notes) by a three-way merge: nothing written here is lost.
/// True when the notes now hold more than the file, and must be saved.
bool FollowNotesFile();
/// Adds the notes of the sync engines' conflict copies `names` that are not among the notes
/// yet, saves, and takes the copies out of the folder.
void TakeConflictCopies(ConflictCopies& copies, const std::vector<std::string>& names);

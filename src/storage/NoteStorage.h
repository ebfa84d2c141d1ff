#pragma once

#include "storage/DataFile.h"
#include "storage/DataFileClaim.h"
#include "storage/DataFileLoad.h"

#include <wx/string.h>

#include <string>
#include <vector>

/// Rewrites the data file whole with `options` and `notes`, or the file this run saves in
/// instead. False with `error` set when the save fails; `warnings` gains what the user must be
/// told about the file from now on. Writes nothing once the file is given up.
bool WriteNotes(StoredOptions options, std::vector<StoredNote> notes, std::string& error,
                std::vector<wxString>& warnings);

/// Whether this run's saves replace the data file (not a file of their own beside it, or none).
bool SavesIntoDataFile();

// Where a run's saves go is settled by its load (see DataFileLoad).

/// A new run: saves go to the data file, and the first keeps the file as it stands as a backup.
void StartSaves();
/// This run's saves go to `file` beside the data file instead.
void SaveInstead(const std::string& file);
/// The first save leaves the backup as it is: the file as it stands is worse than it.
void LeaveBackupAsItIs();

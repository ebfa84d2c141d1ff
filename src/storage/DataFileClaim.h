#pragma once

#include <wx/string.h>

#include <string>
#include <sys/types.h>

/// The full path of the data file; set by ClaimDataFile, empty while no file is claimed.
extern wxString dataFilePath;

/// Chooses the data file (beside the program or per user) and locks it against every other
/// Norvale for the rest of the run. False when it cannot: `problem` tells the user why, and
/// the file must be neither read nor written.
bool ClaimDataFile(wxString& problem);
/// Gives up the data file for the rest of the run: later saves write nothing.
void AbandonDataFile();

/// The file a save replaces: the data file with its links followed.
std::string DataFileTarget();
/// Why others may change a folder on the data file's path, when it is the file beside the
/// program (whose path is checked at every save); empty when nothing is wrong.
std::string WhyOthersMayChangeDataFile();
/// The mode a save gives the data file, whose links lead to `target`: private, unless the data
/// file is a link the user made to a file of their own, whose mode they chose.
mode_t DataFileMode(const std::string& target);

enum class LockKept
{
    Held,          ///< this run holds the data file's lock, as before or taken again
    HeldElsewhere, ///< another Norvale took the lock after its file was removed
    Failed,        ///< the removed lock file cannot be made again; `error` says why
};
/// Checks that this run still holds the data file's lock before a save. A lock file removed
/// meanwhile (by a cleaner, a sync tool, a user) is taken again when no one else has.
LockKept KeepDataFileLock(std::string& error);

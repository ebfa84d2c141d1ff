#pragma once

#include <string>
#include <sys/types.h>

class HeldFolder;

// Copies of the data file `name` kept beside it in its folder. A kept copy never takes the
// place of another file: its name gets "-2", "-3"... while the one before is taken.

/// Whether `entry` is one of the files a save of the data file `name` writes before it puts it
/// in place.
bool IsSaveFile(const std::string& entry, const std::string& name);
/// The start of the names of those files.
std::string SaveFilePrefix(const std::string& name);

/// The first name `name`.`kind`-<date and time> (with "-2", "-3"...) that no file in the folder
/// has now.
std::string FreeKeptName(const HeldFolder& folder, const std::string& name, const char* kind);
/// Keeps the open file `file` (a version of the data file `name`) under a new name
/// `name`.`kind`-<date and time>: as a second name of the file, or where that cannot be, as a
/// copy with `mode`. Returns the copy's name, or empty with `error` set.
std::string KeepCopy(const HeldFolder& folder, int file, const std::string& name, const char* kind,
                     mode_t mode, std::string& error);
/// Gives the file `entry` (one Norvale made, or a sync engine's copy it has taken in) a new name
/// `name`.`kind`-<date and time> in its place. Returns that name, or empty.
std::string MoveToKeptCopy(const HeldFolder& folder, const std::string& entry,
                           const std::string& name, const char* kind);
/// Writes `bytes` to a new file `name`.`kind`-<date and time> with mode 0600. Returns its name,
/// or empty with `error` set.
std::string WriteKeptCopy(const HeldFolder& folder, const std::string& name, const char* kind,
                          const std::string& bytes, std::string& error);

/// Keeps the open file `file` (the data file as the start found it) as `name`.bak, replacing
/// the backup of an earlier run. False with `error` set when it cannot be kept.
bool KeepBackup(const HeldFolder& folder, int file, const std::string& name, std::string& error);

/// Removes what a killed save left in the folder: the files a save writes before its rename.
void RemoveLeftSaveFiles(const HeldFolder& folder, const std::string& name);

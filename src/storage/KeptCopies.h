#pragma once

#include <string>
#include <sys/types.h>

/// A name beside the file at `path` that no save of it replaces: `path`.`kind`-<date and time>.
std::string BesideName(const std::string& path, const char* kind);

/// Keeps the file at `path`, if there is one, as `path`.bak, as it stands. False with `error`
/// set when it cannot be kept.
bool KeepBackup(const std::string& path, std::string& error);

/// Keeps the file at `path` beside itself under a BesideName of `kind`: as a second name of the
/// file, or where the file system has none, as a copy with `mode`. Returns the copy's path, or
/// empty with `error` set.
std::string KeepCopy(const std::string& path, const char* kind, mode_t mode, std::string& error);

/// Removes what a killed save left in `dir`: the files a save writes before its rename.
void RemoveLeftTempFiles(const std::string& dir);

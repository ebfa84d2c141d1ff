#pragma once

#include <string>

/// Reads the regular file at `path` whole into `bytes`. False when there is no such file, when
/// something other than a regular file stands there, or when reading fails: `error` says why a
/// regular file that is there could not be read (its permissions, an I/O error) and stays empty
/// otherwise. A termination signal (see CatchTerminationSignals) ends a long read early.
bool ReadWholeFile(const std::string& path, std::string& bytes, std::string& error);

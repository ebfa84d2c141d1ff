#pragma once

#include <string>

/// The path of the program's own file (the executable the process started, not a library it
/// loaded), links resolved, as the bytes the file system has. Usually /proc/self/exe; for a
/// program started through the dynamic loader (`ld-linux.so.2 norvale`) that is the loader, so
/// the file is found among the mappings. Empty when it cannot be told.
std::string ProgramFile();

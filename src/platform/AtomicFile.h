#pragma once

#include <string>
#include <sys/types.h>

/// Replaces the file at `path` with `bytes`. They go to a new file beside it (".<name>.XXXXXX",
/// created with `mode`), which is flushed to the disk and renamed over `path`, so `path` always
/// holds either the old or the new content whole. On failure the old file stays as it was, the
/// new one is removed, and `error` says what failed.
bool ReplaceFileAtomically(const std::string& path, const std::string& bytes, mode_t mode,
                           std::string& error);

/// The folder part of `path`: "." when it has none, "/" for a file in the root.
std::string DirectoryOf(const std::string& path);

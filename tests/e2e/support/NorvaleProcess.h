#pragma once

#include "Process.h"

#include <string>
#include <vector>

class XSession;

/// Puts a copy of the built norvale command at `path`, runnable by its owner alone, with the
/// library that holds Norvale itself beside it unless one stands there already.
void CopyProgram(const std::string& path);

struct NorvaleOptions
{
    /// Variables added to the session's environment, or replacing its values.
    Environment extraEnv;
    /// Variables taken out of the session's environment.
    std::vector<std::string> unsetEnv;
    /// Folders put in front of PATH, for stand-ins of the programs Norvale calls.
    std::vector<std::string> pathPrefix;
    /// The file started in place of the built binary (a link to it, a copy of it); empty: the
    /// built binary.
    std::string executable;
    /// A program that starts Norvale's file, given as its first argument (the dynamic loader).
    std::string launcher;
};

/// The norvale binary running in a session. Its output goes to norvale.out and norvale.err (or
/// numbered names) in the session's log folder.
class NorvaleProcess : public ChildProcess
{
public:
    explicit NorvaleProcess(const XSession& session, const NorvaleOptions& options = {});
};

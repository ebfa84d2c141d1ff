/*
 * Turns NorvaleOptions into an argument list and an environment and hands both to ChildProcess,
 * which runs the program with its output in the session's log files. CopyProgram makes a copy that
 * can then be named as the executable to start.
 */
#include "NorvaleProcess.h"

#include "XSession.h"

#include <filesystem>

namespace
{
std::vector<std::string> NorvaleCommand(const NorvaleOptions& options)
{
    std::vector<std::string> command;
    if (!options.launcher.empty())
        command.push_back(options.launcher);
    command.push_back(options.executable.empty() ? std::string(NORVALE_BINARY)
                                                 : options.executable);
    return command;
}

Environment NorvaleEnvironment(const XSession& session, const NorvaleOptions& options)
{
    Environment env = session.EnvWith(options.extraEnv);
    for (const std::string& name : options.unsetEnv)
        env.erase(name);
    std::string path;
    for (const std::string& folder : options.pathPrefix)
        path += folder + ":";
    // Each folder brings its own colon, so "/a" and "/b" before "/usr/bin" give "/a:/b:/usr/bin".
    env["PATH"] = path + env["PATH"];
    return env;
}
} // namespace

void CopyProgram(const std::string& path)
{
    namespace fs = std::filesystem;
    // Throws when `path` exists already, so each copy needs a new name.
    fs::copy_file(NORVALE_BINARY, path);
    fs::permissions(path, fs::perms::owner_all);
    // The command loads Norvale itself from beside it.
    const fs::path library = fs::path(path).parent_path() / fs::path(NORVALE_LIBRARY).filename();
    if (!fs::exists(library))
        fs::copy_file(NORVALE_LIBRARY, library);
}

NorvaleProcess::NorvaleProcess(const XSession& session, const NorvaleOptions& options)
    : ChildProcess(NorvaleCommand(options), NorvaleEnvironment(session, options),
                   session.LogFiles("norvale"))
{
}

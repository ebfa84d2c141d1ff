#include "NorvaleProcess.h"

#include "XSession.h"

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
    env["PATH"] = path + env["PATH"];
    return env;
}
} // namespace

NorvaleProcess::NorvaleProcess(const XSession& session, const NorvaleOptions& options)
    : ChildProcess(NorvaleCommand(options), NorvaleEnvironment(session, options),
                   session.LogFiles("norvale"))
{
}

#include "NorvaleProcess.h"

#include "XSession.h"

namespace
{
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
    : ChildProcess({options.executable.empty() ? std::string(NORVALE_BINARY) : options.executable},
                   NorvaleEnvironment(session, options), session.LogFiles("norvale"))
{
}

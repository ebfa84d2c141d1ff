#include "NorvaleProcess.h"

#include "XSession.h"

namespace
{
Environment NorvaleEnvironment(const XSession& session, const NorvaleOptions& options)
{
    Environment env = session.EnvWith(options.extraEnv);
    std::string path;
    for (const std::string& folder : options.pathPrefix)
        path += folder + ":";
    env["PATH"] = path + env["PATH"];
    return env;
}

ChildProcess::Options LogFiles(const XSession& session)
{
    ChildProcess::Options files;
    files.stdoutPath = session.LogPath("norvale", "out");
    files.stderrPath = session.LogPath("norvale", "err");
    return files;
}
} // namespace

NorvaleProcess::NorvaleProcess(const XSession& session, const NorvaleOptions& options)
    : ChildProcess({options.executable.empty() ? std::string(NORVALE_BINARY) : options.executable},
                   NorvaleEnvironment(session, options), LogFiles(session))
{
}

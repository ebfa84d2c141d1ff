#pragma once

#include <sys/types.h>

#include <chrono>
#include <map>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

/// Variables of a child's environment, by name.
using Environment = std::map<std::string, std::string>;

/// How a process ended: its exit code, or the signal that killed it.
struct ProcessExit
{
    int code = -1;  ///< exit code when the process exited, otherwise -1
    int signal = 0; ///< the signal that ended it, otherwise 0

    bool operator==(const ProcessExit& other) const
    {
        return code == other.code && signal == other.signal;
    }
    bool operator!=(const ProcessExit& other) const { return !(*this == other); }
};

std::ostream& operator<<(std::ostream& out, const ProcessExit& exit);

/// A process that exited by itself with `code`.
ProcessExit ExitedWith(int code);

/// The outcome of a command run to its end.
struct CommandResult
{
    ProcessExit exit;
    bool timedOut = false;
    std::string out;
    std::string err;

    bool Succeeded() const { return !timedOut && exit.code == 0; }
};

/// The environment of this test process.
Environment CurrentEnvironment();

/// Runs a program without a shell: argv[0] is looked up in the PATH of `env`. Its standard input is
/// empty; it is killed when it runs longer than `timeout`.
CommandResult RunCommand(const std::vector<std::string>& argv, const Environment& env,
                         std::chrono::milliseconds timeout = std::chrono::seconds(10));

/// A program running in the background, ended by its PID at the latest when this object goes.
/// Its standard output and error go to files, so they can be read while it runs.
class ChildProcess
{
public:
    struct Options
    {
        std::string stdoutPath = "/dev/null";
        std::string stderrPath = "/dev/null";
        std::string stdinPath = "/dev/null";
        /// A descriptor of ours that the child inherits as its descriptor 3, or -1.
        int inheritedFd = -1;
    };

    ChildProcess(const std::vector<std::string>& argv, const Environment& env,
                 const Options& options);
    virtual ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    pid_t Pid() const { return pid; }
    bool IsRunning();
    /// Waits until the process ends; nothing when it still runs after `timeout`.
    std::optional<ProcessExit> WaitForExit(std::chrono::milliseconds timeout);
    void Signal(int signal);
    /// Ends the process: SIGTERM, then SIGKILL when it is still there after `grace`.
    ProcessExit Stop(std::chrono::milliseconds grace = std::chrono::seconds(5));
    std::string Stdout() const;
    std::string Stderr() const;

private:
    bool Reap(bool block);

    Options options;
    pid_t pid = -1;
    std::optional<ProcessExit> exit;
};

/*
 * Starts programs with fork and execve and collects their output and exit status. RunCommand runs
 * a program to its end and gathers its output through pipes, while ChildProcess leaves it running
 * with its output in files that can be read meanwhile. Both start it through Spawn and translate
 * its wait status with FromWaitStatus. ChildProcess learns of the exit in Reap, which stores it in
 * `exit`; from then on the pid is no longer waited for or signalled.
 */
#include "Process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <system_error>
#include <thread>

extern char** environ;

namespace
{
using Clock = std::chrono::steady_clock;

/// A file descriptor closed with its owner.
class Fd
{
public:
    Fd() = default;
    explicit Fd(int fd) : fd(fd) {}
    ~Fd() { Close(); }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int Get() const { return fd; }
    void Close()
    {
        if (fd >= 0)
            close(fd);
        // Forgetting the number keeps the destructor from closing a descriptor that has since been
        // given the same one.
        fd = -1;
    }

private:
    int fd = -1;
};

[[noreturn]] void ThrowErrno(const std::string& what)
{
    throw std::system_error(errno, std::generic_category(), what);
}

int OpenOrThrow(const std::string& path, int flags)
{
    const int fd = open(path.c_str(), flags | O_CLOEXEC, 0600);
    if (fd < 0)
        ThrowErrno("open " + path);
    return fd;
}

std::string FindProgram(const std::string& name, const Environment& env)
{
    if (name.find('/') != std::string::npos)
        return name;
    const auto path = env.find("PATH");
    std::istringstream dirs(path != env.end() ? path->second : "/usr/bin:/bin");
    std::string dir;
    while (std::getline(dirs, dir, ':'))
    {
        // An empty PATH entry means the current directory.
        const std::string candidate = (dir.empty() ? "." : dir) + "/" + name;
        if (access(candidate.c_str(), X_OK) == 0)
            return candidate;
    }
    return name;
}

struct ChildFds
{
    int in;
    int out;
    int err;
    int inherited;
};

pid_t Spawn(const std::vector<std::string>& argv, const Environment& env, const ChildFds& fds)
{
    if (argv.empty())
        throw std::invalid_argument("no program to run");
    // Everything the child needs is built before fork: after it only async-signal-safe calls.
    const std::string program = FindProgram(argv.front(), env);
    std::vector<char*> args;
    for (const std::string& arg : argv)
        args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    std::vector<std::string> assignments;
    for (const auto& [name, value] : env)
        assignments.push_back(name + "=" + value);
    // The pointers are taken only once `assignments` is complete, since its growth could move the
    // strings they point into.
    std::vector<char*> envp;
    for (const std::string& assignment : assignments)
        envp.push_back(const_cast<char*>(assignment.c_str()));
    envp.push_back(nullptr);

    const pid_t parent = getpid();
    const pid_t pid = fork();
    if (pid < 0)
        ThrowErrno("fork");
    if (pid == 0)
    {
        // A test killed by its timeout must not leave its programs (an X server) behind.
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        // The death signal covers only a parent that dies after prctl; a changed parent pid shows
        // that it died before.
        if (getppid() != parent)
            _exit(127);
        // The descriptors were opened close-on-exec, but dup2's copies are not, so the program
        // keeps just these.
        dup2(fds.in, 0);
        dup2(fds.out, 1);
        dup2(fds.err, 2);
        // dup2 of 3 onto itself would change nothing and leave a close-on-exec flag set, so the
        // flag is cleared directly.
        if (fds.inherited == 3)
            fcntl(3, F_SETFD, 0);
        else if (fds.inherited >= 0)
            dup2(fds.inherited, 3);
        execve(program.c_str(), args.data(), envp.data());
        // Reached only when execve fails. _exit skips the exit handlers and stream buffers copied
        // from the parent.
        _exit(127);
    }
    return pid;
}

ProcessExit FromWaitStatus(int status)
{
    ProcessExit result;
    if (WIFEXITED(status))
        result.code = WEXITSTATUS(status);
    else if (WIFSIGNALED(status))
        result.signal = WTERMSIG(status);
    return result;
}

std::string ReadFile(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    std::ostringstream content;
    content << file.rdbuf();
    return content.str();
}
} // namespace

std::ostream& operator<<(std::ostream& out, const ProcessExit& exit)
{
    if (exit.signal != 0)
        return out << "killed by signal " << exit.signal << " (" << strsignal(exit.signal) << ")";
    return out << "exit code " << exit.code;
}

ProcessExit ExitedWith(int code)
{
    ProcessExit result;
    result.code = code;
    return result;
}

Environment CurrentEnvironment()
{
    Environment env;
    for (char** entry = environ; *entry != nullptr; ++entry)
    {
        const std::string assignment = *entry;
        // Splits at the first equals sign, so A=b=c gives A the value b=c.
        const size_t equals = assignment.find('=');
        if (equals != std::string::npos)
            env[assignment.substr(0, equals)] = assignment.substr(equals + 1);
    }
    return env;
}

// Reads both pipes in one loop, because a child blocks when a pipe it writes to is full. The loop
// ends when both pipes reach their end, or at the deadline, when the child is killed.
CommandResult RunCommand(const std::vector<std::string>& argv, const Environment& env,
                         std::chrono::milliseconds timeout)
{
    int outPipe[2];
    int errPipe[2];
    if (pipe2(outPipe, O_CLOEXEC) != 0)
        ThrowErrno("pipe");
    Fd outRead(outPipe[0]);
    Fd outWrite(outPipe[1]);
    if (pipe2(errPipe, O_CLOEXEC) != 0)
        ThrowErrno("pipe");
    Fd errRead(errPipe[0]);
    Fd errWrite(errPipe[1]);
    Fd devNull(OpenOrThrow("/dev/null", O_RDONLY));

    const pid_t pid = Spawn(argv, env, {devNull.Get(), outWrite.Get(), errWrite.Get(), -1});
    // The read ends report end of file only when no write end is open, so the parent must give up
    // its own.
    outWrite.Close();
    errWrite.Close();

    CommandResult result;
    const auto deadline = Clock::now() + timeout;
    pollfd polls[2] = {{outRead.Get(), POLLIN, 0}, {errRead.Get(), POLLIN, 0}};
    std::string* sinks[2] = {&result.out, &result.err};
    int open = 2;
    while (open > 0)
    {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        if (left.count() <= 0)
        {
            result.timedOut = true;
            kill(pid, SIGKILL);
            break;
        }
        if (poll(polls, 2, static_cast<int>(left.count())) < 0 && errno != EINTR)
            ThrowErrno("poll");
        for (int i = 0; i < 2; ++i)
        {
            if (polls[i].fd < 0 || polls[i].revents == 0)
                continue;
            char buffer[65536];
            const ssize_t count = read(polls[i].fd, buffer, sizeof buffer);
            if (count > 0)
                sinks[i]->append(buffer, static_cast<size_t>(count));
            else if (count == 0 || errno != EINTR)
            {
                // poll ignores negative descriptors, so a finished pipe drops out while the other
                // is still read.
                polls[i].fd = -1;
                --open;
            }
        }
    }

    int status = 0;
    // Collects the child after a timeout too, so that no zombie stays behind.
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR)
    {
    }
    result.exit = FromWaitStatus(status);
    return result;
}

ChildProcess::ChildProcess(const std::vector<std::string>& argv, const Environment& env,
                           const Options& options)
    : options(options)
{
    // These close when the constructor ends; the child has its own copies by then.
    Fd in(OpenOrThrow(options.stdinPath, O_RDONLY));
    Fd out(OpenOrThrow(options.stdoutPath, O_WRONLY | O_CREAT | O_TRUNC));
    Fd err(OpenOrThrow(options.stderrPath, O_WRONLY | O_CREAT | O_TRUNC));
    pid = Spawn(argv, env, {in.Get(), out.Get(), err.Get(), options.inheritedFd});
}

ChildProcess::~ChildProcess()
{
    Stop();
}

bool ChildProcess::Reap(bool block)
{
    // A pid can be waited for only once, so later calls answer from the stored result.
    if (exit)
        return true;
    int status = 0;
    pid_t reaped;
    do
        reaped = waitpid(pid, &status, block ? 0 : WNOHANG);
    while (reaped < 0 && errno == EINTR);
    if (reaped == pid)
        exit = FromWaitStatus(status);
    else if (reaped < 0)
        exit = ProcessExit{}; // no longer our child: nothing more to learn
    return exit.has_value();
}

bool ChildProcess::IsRunning()
{
    return !Reap(false);
}

std::optional<ProcessExit> ChildProcess::WaitForExit(std::chrono::milliseconds timeout)
{
    // The state is checked before the deadline, so even a zero timeout notices a process that has
    // already ended.
    const auto deadline = Clock::now() + timeout;
    while (!Reap(false))
    {
        if (Clock::now() >= deadline)
            return std::nullopt;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return exit;
}

void ChildProcess::Signal(int signal)
{
    // Until it is reaped, an ended child keeps its pid, so the signal cannot reach an unrelated
    // process. After that this does nothing.
    if (!exit && kill(pid, signal) != 0)
        ThrowErrno("kill");
}

// Asks with SIGTERM, and kills with SIGKILL if the process outlasts `grace`. Calling it again, as
// the destructor does, just returns the stored result.
ProcessExit ChildProcess::Stop(std::chrono::milliseconds grace)
{
    if (!Reap(false))
    {
        kill(pid, SIGTERM);
        if (!WaitForExit(grace))
        {
            kill(pid, SIGKILL);
            // Blocking is fine here because SIGKILL cannot be caught or ignored.
            Reap(true);
        }
    }
    return *exit;
}

std::string ChildProcess::Stdout() const
{
    return ReadFile(options.stdoutPath);
}

std::string ChildProcess::Stderr() const
{
    return ReadFile(options.stderrPath);
}

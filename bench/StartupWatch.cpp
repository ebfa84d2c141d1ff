// Starts a program in the X session of $DISPLAY and measures its start-up from outside:
//   startup_watch [-i COMMAND] WINDOWS PROGRAM [ARGUMENTS...]
// Prints one line, all counted from the moment the program is started:
//   mapped  ms until WINDOWS of its top-level windows of at least 80 x 45 are mapped
//   idle    ms until its CPU use stops after that (the first 300 ms using less than 1%)
//   cpu     ms of CPU time, all its threads, used until it went idle
//   rss     KB resident one second after it went idle
//   uss     KB private to it (its unique set) at the same moment
// and then ends the program (SIGTERM, SIGKILL if it lingers). Exits non-zero on a timeout.
// -i runs COMMAND through the shell, with the program's pid in $PID, as soon as it is idle:
// `-i 'callgrind_control -d $PID'` takes a profile of the start-up alone.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <thread>

namespace
{
using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

constexpr int smallestWidth = 80;
constexpr int smallestHeight = 45;
constexpr auto quietSpan = 300ms;
constexpr auto quietCpu = 3ms;
constexpr auto samplePeriod = 5ms;
// Generous: under valgrind a start of 300 notes takes many minutes.
constexpr auto timeout = 1800s;

double Milliseconds(Clock::duration span)
{
    return std::chrono::duration<double, std::milli>(span).count();
}

/// CPU time used so far by every thread of the process.
std::chrono::nanoseconds CpuTime(pid_t pid)
{
    const std::string tasks = "/proc/" + std::to_string(pid) + "/task";
    std::chrono::nanoseconds total{0};
    DIR* dir = opendir(tasks.c_str());
    if (dir == nullptr)
        return total;
    while (const dirent* entry = readdir(dir))
    {
        if (entry->d_name[0] == '.')
            continue;
        std::ifstream stat(tasks + "/" + entry->d_name + "/schedstat");
        long long running = 0;
        if (stat >> running)
            total += std::chrono::nanoseconds(running);
    }
    closedir(dir);
    return total;
}

long ResidentKilobytes(pid_t pid)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0)
            return std::atol(line.c_str() + 6);
    return -1;
}

/// The memory only this process uses (its unique set: private pages, clean and dirty), which
/// shared libraries and a busy machine do not blur.
long PrivateKilobytes(pid_t pid)
{
    std::ifstream rollup("/proc/" + std::to_string(pid) + "/smaps_rollup");
    std::string line;
    long total = 0;
    while (std::getline(rollup, line))
        if (line.rfind("Private_Clean:", 0) == 0 || line.rfind("Private_Dirty:", 0) == 0)
            total += std::atol(line.c_str() + line.find(':') + 1);
    return total;
}

pid_t WindowPid(Display* display, Window window)
{
    static const Atom pidAtom = XInternAtom(display, "_NET_WM_PID", False);
    Atom type;
    int format;
    unsigned long count, left;
    unsigned char* data = nullptr;
    pid_t pid = -1;
    if (XGetWindowProperty(display, window, pidAtom, 0, 1, False, XA_CARDINAL, &type, &format,
                           &count, &left, &data) == Success &&
        data != nullptr)
    {
        if (format == 32 && count == 1)
            pid = pid_t(*reinterpret_cast<unsigned long*>(data));
        XFree(data);
    }
    return pid;
}

int IgnoreErrors(Display*, XErrorEvent*)
{
    // A window may be gone by the time it is asked about.
    return 0;
}

void EndProgram(pid_t pid)
{
    kill(pid, SIGTERM);
    const auto deadline = Clock::now() + 20s;
    while (Clock::now() < deadline)
    {
        if (waitpid(pid, nullptr, WNOHANG) == pid)
            return;
        std::this_thread::sleep_for(10ms);
    }
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
}

/// Follows the top-level windows the program creates until `wanted` of them are mapped.
bool WaitForMappedWindows(Display* display, pid_t pid, int wanted, Clock::time_point deadline)
{
    const Window root = DefaultRootWindow(display);
    struct Tracked
    {
        int width;
        int height;
    };
    std::map<Window, Tracked> windows;
    std::set<Window> mapped;
    const auto count = [&](Window window) {
        const auto found = windows.find(window);
        if (found == windows.end() || mapped.count(window) != 0)
            return;
        if (found->second.width >= smallestWidth && found->second.height >= smallestHeight &&
            WindowPid(display, window) == pid)
            mapped.insert(window);
    };
    while (int(mapped.size()) < wanted)
    {
        if (Clock::now() > deadline || waitpid(pid, nullptr, WNOHANG) == pid)
            return false;
        if (XPending(display) == 0)
        {
            pollfd poller{ConnectionNumber(display), POLLIN, 0};
            poll(&poller, 1, 50);
            continue;
        }
        XEvent event;
        XNextEvent(display, &event);
        switch (event.type)
        {
        case CreateNotify:
        {
            const XCreateWindowEvent& created = event.xcreatewindow;
            if (created.parent != root || created.override_redirect)
                break;
            windows[created.window] = Tracked{created.width, created.height};
            XSelectInput(display, created.window, StructureNotifyMask);
            // Mapped before it was followed: its map event has gone by.
            XWindowAttributes attributes;
            if (XGetWindowAttributes(display, created.window, &attributes) &&
                attributes.map_state != IsUnmapped)
            {
                windows[created.window] = Tracked{attributes.width, attributes.height};
                count(created.window);
            }
            break;
        }
        case ConfigureNotify:
        {
            const auto found = windows.find(event.xconfigure.window);
            if (found != windows.end())
                found->second = Tracked{event.xconfigure.width, event.xconfigure.height};
            break;
        }
        case MapNotify:
            count(event.xmap.window);
            break;
        case DestroyNotify:
            windows.erase(event.xdestroywindow.window);
            break;
        }
    }
    return true;
}
} // namespace

int main(int argc, char** argv)
{
    const char* atIdle = nullptr;
    if (argc > 2 && std::strcmp(argv[1], "-i") == 0)
    {
        atIdle = argv[2];
        argc -= 2;
        argv += 2;
    }
    if (argc < 3)
    {
        std::fprintf(stderr, "usage: startup_watch [-i COMMAND] WINDOWS PROGRAM [ARGUMENTS...]\n");
        return 2;
    }
    const int wanted = std::atoi(argv[1]);
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr)
    {
        std::fprintf(stderr, "startup_watch: cannot open the display\n");
        return 2;
    }
    XSetErrorHandler(IgnoreErrors);
    fcntl(ConnectionNumber(display), F_SETFD, FD_CLOEXEC);
    XSelectInput(display, DefaultRootWindow(display), SubstructureNotifyMask);
    XSync(display, False);

    const Clock::time_point start = Clock::now();
    const pid_t pid = fork();
    if (pid == 0)
    {
        execvp(argv[2], argv + 2);
        std::perror(argv[2]);
        _exit(127);
    }
    const Clock::time_point deadline = start + timeout;
    if (!WaitForMappedWindows(display, pid, wanted, deadline))
    {
        std::fprintf(stderr, "startup_watch: %s did not map %d windows\n", argv[2], wanted);
        EndProgram(pid);
        return 1;
    }
    const Clock::time_point mapped = Clock::now();
    XCloseDisplay(display);

    // Idle: the first span of quietSpan, starting after the mapping, in which the program used
    // less than quietCpu of CPU time. A blinking text cursor costs far less than that.
    struct Sample
    {
        Clock::time_point when;
        std::chrono::nanoseconds cpu;
    };
    std::deque<Sample> samples{{mapped, CpuTime(pid)}};
    Sample idle{};
    while (true)
    {
        std::this_thread::sleep_for(samplePeriod);
        const Sample now{Clock::now(), CpuTime(pid)};
        if (now.when > deadline)
        {
            std::fprintf(stderr, "startup_watch: %s never went idle\n", argv[2]);
            EndProgram(pid);
            return 1;
        }
        samples.push_back(now);
        while (now.when - samples.front().when > quietSpan)
        {
            const Sample first = samples.front();
            samples.pop_front();
            if (now.cpu - first.cpu < quietCpu && now.when - first.when <= quietSpan + 50ms)
            {
                idle = first;
                break;
            }
        }
        if (idle.when != Clock::time_point{})
            break;
    }

    if (atIdle != nullptr)
    {
        setenv("PID", std::to_string(pid).c_str(), 1);
        if (std::system(atIdle) != 0)
            std::fprintf(stderr, "startup_watch: %s failed\n", atIdle);
    }
    std::this_thread::sleep_until(idle.when + 1s);
    const long rss = ResidentKilobytes(pid);
    const long uss = PrivateKilobytes(pid);
    EndProgram(pid);
    std::printf("%.0f %.0f %.0f %ld %ld\n", Milliseconds(mapped - start),
                Milliseconds(idle.when - start), Milliseconds(idle.cpu), rss, uss);
    return 0;
}

// Makes the X screen's one monitor smaller, as a lower resolution or an undocked laptop would,
// for as long as it runs: a RandR monitor given the screen's output replaces the monitor the
// server made for it, and the server removes it again when this program's connection ends
// (which tells no client: the screen then has its whole monitor back unannounced).
// Prints "ready" once the server has it. (Xvfb has no other mode to switch its output to.)
//
// Usage: norvale_e2e_smaller_monitor WIDTH HEIGHT

#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>

#include <cstdio>
#include <cstdlib>
#include <unistd.h>

int main(int argc, char** argv)
{
    if (argc != 3)
    {
        std::fprintf(stderr, "usage: %s WIDTH HEIGHT\n", argv[0]);
        return 2;
    }
    Display* display = XOpenDisplay(nullptr);
    if (!display)
    {
        std::fprintf(stderr, "cannot open the display\n");
        return 1;
    }
    const Window root = DefaultRootWindow(display);
    XRRScreenResources* resources = XRRGetScreenResources(display, root);
    if (!resources || resources->noutput < 1)
    {
        std::fprintf(stderr, "the screen has no RandR output\n");
        return 1;
    }
    XRRMonitorInfo* monitor = XRRAllocateMonitor(display, 1);
    monitor->name = XInternAtom(display, "NORVALE-TEST", False);
    monitor->primary = True;
    monitor->automatic = False;
    monitor->x = 0;
    monitor->y = 0;
    monitor->width = std::atoi(argv[1]);
    monitor->height = std::atoi(argv[2]);
    monitor->mwidth = monitor->width * 254 / 960;
    monitor->mheight = monitor->height * 254 / 960;
    monitor->outputs[0] = resources->outputs[0];
    XRRSetMonitor(display, root, monitor);
    // A new monitor alone sends no event. A new screen size makes the server tell every client
    // that the screen changed, as a real mode switch does; the size in pixels must stay (Xvfb
    // allows no larger one and its output no smaller), so the size in millimetres changes.
    const int screen = DefaultScreen(display);
    XRRSetScreenSize(display, root, DisplayWidth(display, screen), DisplayHeight(display, screen),
                     DisplayWidthMM(display, screen) + 1, DisplayHeightMM(display, screen) + 1);
    XSync(display, False);
    std::printf("ready\n");
    std::fflush(stdout);
    pause();
    return 0;
}

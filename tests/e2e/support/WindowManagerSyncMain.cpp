// Returns once the window manager has handled every request that reached the X server before
// this program started: it asks the manager for the frame a window of its own would get
// (_NET_REQUEST_FRAME_EXTENTS) and waits for the answer. A window manager handles its events in
// order, so a window mapped earlier has been managed and shown by then. The window is never
// mapped: nothing shows and the focus stays where it is.
#include <X11/Xlib.h>

#include <cstdio>
#include <ctime>
#include <poll.h>

int main()
{
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr)
    {
        std::fprintf(stderr, "cannot open the display\n");
        return 2;
    }
    const Window root = DefaultRootWindow(display);
    const Window window = XCreateSimpleWindow(display, root, 0, 0, 10, 10, 0, 0, 0);
    XSelectInput(display, window, PropertyChangeMask);
    const Atom request = XInternAtom(display, "_NET_REQUEST_FRAME_EXTENTS", False);
    const Atom extents = XInternAtom(display, "_NET_FRAME_EXTENTS", False);

    XEvent message{};
    message.xclient.type = ClientMessage;
    message.xclient.window = window;
    message.xclient.message_type = request;
    message.xclient.format = 32;
    XSendEvent(display, root, False, SubstructureRedirectMask | SubstructureNotifyMask, &message);
    XFlush(display);

    const std::time_t deadline = std::time(nullptr) + 10;
    while (std::time(nullptr) < deadline)
    {
        while (XPending(display) > 0)
        {
            XEvent event;
            XNextEvent(display, &event);
            if (event.type == PropertyNotify && event.xproperty.atom == extents)
            {
                XCloseDisplay(display);
                return 0;
            }
        }
        pollfd fd{ConnectionNumber(display), POLLIN, 0};
        poll(&fd, 1, 100);
    }
    std::fprintf(stderr, "the window manager did not answer\n");
    XCloseDisplay(display);
    return 1;
}

// Holds the X clipboard with one text in two forms, formatted (text/html) and plain, as a browser
// does after a copy: xclip can offer only one form at a time. Prints "ready" once it owns the
// clipboard and ends when another program takes it over.
//
// Usage: norvale_e2e_clipboard_owner TEXT HTML

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <cstdio>
#include <cstring>
#include <vector>

namespace
{
// Serves one paste request: the data goes into a property on the requestor's window, and a
// SelectionNotify event then tells it where to look. The order matters, since the requestor reads
// the property as soon as the event arrives.
void Answer(Display* display, const XSelectionRequestEvent& request,
            const std::vector<Atom>& textTargets, Atom targetsAtom, Atom htmlAtom, const char* text,
            const char* html)
{
    XSelectionEvent reply{};
    reply.type = SelectionNotify;
    reply.display = request.display;
    reply.requestor = request.requestor;
    reply.selection = request.selection;
    reply.target = request.target;
    reply.time = request.time;
    // Old clients name no property: the target then serves as one.
    reply.property = request.property != None ? request.property : request.target;

    // Format 8 means the data is a row of bytes, so strlen gives the item count and the ending
    // zero is not sent.
    const auto put = [&](Atom type, const char* data)
    {
        XChangeProperty(display, request.requestor, reply.property, type, 8, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(data),
                        static_cast<int>(std::strlen(data)));
    };
    bool isText = false;
    for (const Atom target : textTargets)
        isText = isText || request.target == target;

    // A client asks for TARGETS first to learn which forms it can request, so this list has to
    // name the same atoms that the branches below answer.
    if (request.target == targetsAtom)
    {
        std::vector<Atom> targets = {targetsAtom, htmlAtom};
        targets.insert(targets.end(), textTargets.begin(), textTargets.end());
        // With format 32 Xlib expects an array of C longs, whatever their width. Atom is an
        // unsigned long, so the vector's storage can be passed as it is, and the count is in
        // atoms, not bytes.
        XChangeProperty(display, request.requestor, reply.property, XA_ATOM, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(targets.data()),
                        static_cast<int>(targets.size()));
    }
    else if (request.target == htmlAtom)
        put(htmlAtom, html);
    else if (isText)
        put(request.target == XA_STRING ? XA_STRING : request.target, text);
    else
        reply.property = None;
    // The event is sent for unknown targets too. Its property is then None, which tells the
    // requestor that the conversion was refused, where silence would leave it waiting.
    XSendEvent(display, request.requestor, False, 0, reinterpret_cast<XEvent*>(&reply));
    XFlush(display);
}
} // namespace

int main(int argc, char** argv)
{
    if (argc != 3)
    {
        std::fprintf(stderr, "usage: %s TEXT HTML\n", argv[0]);
        return 2;
    }
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr)
    {
        std::fprintf(stderr, "cannot open the display\n");
        return 1;
    }
    // The window is never mapped. It exists because a selection must belong to a window, which
    // also receives the selection events.
    const Window window =
        XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 1, 1, 0, 0, 0);
    const Atom clipboard = XInternAtom(display, "CLIPBOARD", False);
    const Atom targetsAtom = XInternAtom(display, "TARGETS", False);
    const Atom htmlAtom = XInternAtom(display, "text/html", False);
    const std::vector<Atom> textTargets = {
        XInternAtom(display, "UTF8_STRING", False),
        XInternAtom(display, "text/plain;charset=utf-8", False),
        XInternAtom(display, "text/plain", False),
        XInternAtom(display, "TEXT", False),
        XA_STRING,
    };

    // XSetSelectionOwner reports no failure itself, so ownership is confirmed by asking the server
    // who holds the clipboard now.
    XSetSelectionOwner(display, clipboard, window, CurrentTime);
    if (XGetSelectionOwner(display, clipboard) != window)
    {
        std::fprintf(stderr, "cannot take the clipboard\n");
        return 1;
    }
    // Output that does not go to a terminal is buffered. Without the flush the line would stay in
    // this process while the loop below blocks, and a parent waiting for it would see nothing.
    std::printf("ready\n");
    std::fflush(stdout);

    for (;;)
    {
        XEvent event;
        XNextEvent(display, &event);
        // SelectionClear arrives when another client becomes the owner. From then on no requests
        // come here, so the program can end.
        if (event.type == SelectionClear)
            break;
        if (event.type == SelectionRequest)
            Answer(display, event.xselectionrequest, textTargets, targetsAtom, htmlAtom, argv[1],
                   argv[2]);
    }
    XCloseDisplay(display);
    return 0;
}

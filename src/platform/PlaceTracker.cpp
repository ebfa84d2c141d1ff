#include "platform/PlaceTracker.h"

#include <wx/toplevel.h>

#include <gtk/gtk.h>

#include <memory>

namespace
{
struct EventFree
{
    void operator()(GdkEvent* event) const { gdk_event_free(event); }
};

/// Whether the window manager has the window on screen.
bool IsMapped(GtkWidget* widget)
{
    GdkWindow* gdkWindow = gtk_widget_get_window(widget);
    return gdkWindow && gtk_widget_get_mapped(widget) &&
           !(gdk_window_get_state(gdkWindow) & GDK_WINDOW_STATE_WITHDRAWN);
}
} // namespace

PlaceTracker::PlaceTracker(wxTopLevelWindow& window, std::function<void()> moved)
    : window(window), moved(std::move(moved)), place(window.GetPosition())
{
    window.Bind(wxEVT_MOVE, &PlaceTracker::OnMove, this);
    // Connected after wx's own handler, so it runs after wx has sent its move event.
    configureHandler =
        g_signal_connect(window.GetHandle(), "configure-event", G_CALLBACK(OnConfigureEvent), this);
}

PlaceTracker::~PlaceTracker()
{
    g_signal_handler_disconnect(window.GetHandle(), configureHandler);
    window.Unbind(wxEVT_MOVE, &PlaceTracker::OnMove, this);
}

void PlaceTracker::RequestPlace()
{
    window.Move(place);
    // Also when wx's cache already agrees, since GTK maps a re-shown window at the place of
    // its own last request, which a move of the mapped window does not update.
    gtk_window_move(GTK_WINDOW(window.GetHandle()), place.x, place.y);
    awaitingMove = IsMapped(window.GetHandle());
}

int PlaceTracker::OnConfigureEvent(void* widget, void* event, void* data)
{
    auto* tracker = static_cast<PlaceTracker*>(data);
    if (!IsMapped(static_cast<GtkWidget*>(widget)))
        return FALSE;
    // Only the window manager's own reports (sent events, in root coordinates) tell of a move
    // it made. The server's reports come also while the window manager is still framing a
    // window being mapped, when the window stands for a moment in a new frame at (0,0).
    const bool fromWindowManager = static_cast<GdkEventConfigure*>(event)->send_event;
    if (!tracker->awaitingMove && !fromWindowManager)
        return FALSE;
    // Where the X server has the window's outer top-left corner now.
    wxPoint origin;
    gdk_window_get_root_origin(gtk_widget_get_window(static_cast<GtkWidget*>(widget)), &origin.x,
                               &origin.y);
    if (tracker->awaitingMove)
        tracker->awaitingMove = origin != tracker->place;
    else
        tracker->Record(origin);
    return FALSE;
}

void PlaceTracker::Record(const wxPoint& now)
{
    if (now == place)
        return;
    place = now;
    moved();
}

void PlaceTracker::OnMove(wxMoveEvent& event)
{
    event.Skip();
    // The window manager's reports are taken from the X server in OnConfigureEvent.
    if (InConfigureReport())
        return;
    awaitingMove = IsMapped(window.GetHandle());
    Record(event.GetPosition());
}

bool PlaceTracker::InConfigureReport() const
{
    const std::unique_ptr<GdkEvent, EventFree> current(gtk_get_current_event());
    return current && current->type == GDK_CONFIGURE &&
           current->configure.window == gtk_widget_get_window(window.GetHandle());
}

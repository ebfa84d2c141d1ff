/*
 * Reads the geometry and work area of each monitor from GDK, and forwards the default screen's
 * "monitors-changed" signal to a callback. The callback gets no details, so the new layout has to
 * be read with ConnectedMonitors.
 */
#include "platform/Monitors.h"

#include <gtk/gtk.h>

namespace
{
wxRect ToRect(const GdkRectangle& r)
{
    return wxRect(r.x, r.y, r.width, r.height);
}
} // namespace

std::vector<MonitorArea> ConnectedMonitors()
{
    std::vector<MonitorArea> monitors;
    GdkDisplay* display = gdk_display_get_default();
    // Without a display the list is empty, so callers must not count on a first entry.
    if (!display)
        return monitors;
    const int count = gdk_display_get_n_monitors(display);
    for (int i = 0; i < count; ++i)
    {
        GdkMonitor* monitor = gdk_display_get_monitor(display, i);
        GdkRectangle geometry, workArea;
        gdk_monitor_get_geometry(monitor, &geometry);
        gdk_monitor_get_workarea(monitor, &workArea);
        monitors.push_back(MonitorArea{ToRect(geometry), ToRect(workArea)});
    }
    return monitors;
}

MonitorWatch::MonitorWatch(std::function<void()> changed) : changed(std::move(changed))
{
    GdkScreen* gdkScreen = gdk_screen_get_default();
    // Without a screen, `screen` stays null and the destructor skips the disconnect.
    if (!gdkScreen)
        return;
    screen = gdkScreen;
    // RandR changes of the X screen (a monitor added or removed, a new mode) arrive here.
    handler = g_signal_connect(gdkScreen, "monitors-changed", G_CALLBACK(OnMonitorsChanged), this);
}

MonitorWatch::~MonitorWatch()
{
    if (screen)
        g_signal_handler_disconnect(screen, handler);
}

void MonitorWatch::OnMonitorsChanged(void*, MonitorWatch* self)
{
    self->changed();
}

/*
 * Raises windows in two ways: one waits for the map event and goes through wx, the other restacks
 * the GDK window at once.
 */
#include "platform/Activation.h"

#include <wx/toplevel.h>

#include <gtk/gtk.h>

namespace
{
gboolean OnMapEvent(GtkWidget* widget, GdkEvent*, gpointer data)
{
    // Disconnecting first makes this run once, so a later hide and show does not raise the window
    // again.
    g_signal_handlers_disconnect_by_func(widget, reinterpret_cast<gpointer>(OnMapEvent), data);
    static_cast<wxTopLevelWindow*>(data)->Raise();
    return FALSE;
}
} // namespace

void ActivateWhenMapped(wxTopLevelWindow& window)
{
    g_signal_connect(window.GetHandle(), "map-event", G_CALLBACK(OnMapEvent), &window);
}

void RaiseWithoutActivating(wxWindow& window)
{
    GtkWidget* widget = static_cast<GtkWidget*>(window.GetHandle());
    if (GdkWindow* gdkWindow = widget ? gtk_widget_get_window(widget) : nullptr)
        gdk_window_raise(gdkWindow);
}

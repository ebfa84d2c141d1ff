#include "platform/WindowPosition.h"

#include <wx/window.h>

#include <gtk/gtk.h>

wxPoint ScreenPosition(const wxWindow& window)
{
    GtkWidget* widget = window.GetHandle();
    GdkWindow* gdkWindow = widget ? gtk_widget_get_window(widget) : nullptr;
    // Until the window manager has mapped the window, the X server does not know its place
    // yet; the position asked for is the best answer then.
    if (!gdkWindow || (gdk_window_get_state(gdkWindow) & GDK_WINDOW_STATE_WITHDRAWN))
        return window.GetPosition();
    wxPoint position;
    gdk_window_get_root_origin(gdkWindow, &position.x, &position.y);
    return position;
}

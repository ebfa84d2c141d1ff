/*
 * Moves a window's GDK window to wx's position of it as soon as it is realized.
 */
#include "platform/InitialPlacement.h"

#include <wx/toplevel.h>

#include <gtk/gtk.h>

namespace
{
void OnRealize(GtkWidget* widget, gpointer data)
{
    const wxPoint position = static_cast<wxTopLevelWindow*>(data)->GetPosition();
    gdk_window_move(gtk_widget_get_window(widget), position.x, position.y);
}
} // namespace

void KeepInitialPlacement(wxTopLevelWindow& window)
{
    // Only a realized widget has a GDK window to move.
    g_signal_connect_after(window.GetHandle(), "realize", G_CALLBACK(OnRealize), &window);
}

/*
 * Turns off overlay scrolling on a control whose handle is a GtkScrolledWindow.
 */
#include "platform/ScrollBars.h"

#include <wx/window.h>

#include <gtk/gtk.h>

void KeepScrollBarsShown(wxWindow& scrolled)
{
    gtk_scrolled_window_set_overlay_scrolling(GTK_SCROLLED_WINDOW(scrolled.GetHandle()), FALSE);
}

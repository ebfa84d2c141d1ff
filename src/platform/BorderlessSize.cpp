#include "platform/BorderlessSize.h"

#include <wx/toplevel.h>

#include <gtk/gtk.h>

void KeepBorderlessSize(wxTopLevelWindow& window)
{
    // wx follows the frame through its handler of the window's property changes, and it defers
    // the first show to wait for the window manager's answer only while that handler is there.
    g_signal_handlers_disconnect_matched(
        window.GetHandle(), GSignalMatchType(G_SIGNAL_MATCH_ID | G_SIGNAL_MATCH_DATA),
        g_signal_lookup("property-notify-event", GTK_TYPE_WIDGET), 0, nullptr, nullptr,
        static_cast<wxTopLevelWindowGTK*>(&window));
}

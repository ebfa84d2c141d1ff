/*
 * Reads GTK's current event time, turning GDK_CURRENT_TIME, its value for none, into nullopt.
 */
#include "platform/EventTime.h"

#include <gtk/gtk.h>

std::optional<std::chrono::milliseconds> CurrentEventTime()
{
    const guint32 time = gtk_get_current_event_time();
    if (time == GDK_CURRENT_TIME)
        return std::nullopt;
    return std::chrono::milliseconds(time);
}

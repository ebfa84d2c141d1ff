/*
 * Queries GTK's default icon theme and forwards its "changed" signal to a callback.
 */
#include "platform/IconTheme.h"

#include <gtk/gtk.h>

bool IconThemeHas(const char* name)
{
    return gtk_icon_theme_has_icon(gtk_icon_theme_get_default(), name);
}

IconThemeWatch::IconThemeWatch(std::function<void()> changed) : changed(std::move(changed))
{
    handler = g_signal_connect(gtk_icon_theme_get_default(), "changed",
                               G_CALLBACK(&IconThemeWatch::OnChanged), this);
}

IconThemeWatch::~IconThemeWatch()
{
    // The handler holds a bare pointer to this watch, so it must not outlive it.
    g_signal_handler_disconnect(gtk_icon_theme_get_default(), handler);
}

void IconThemeWatch::OnChanged(void*, IconThemeWatch* self)
{
    self->changed();
}

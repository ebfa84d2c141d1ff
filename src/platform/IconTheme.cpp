#include "platform/IconTheme.h"

#include <gtk/gtk.h>

bool IconThemeHas(const char* name)
{
    return gtk_icon_theme_has_icon(gtk_icon_theme_get_default(), name);
}

#include "platform/ModalMenu.h"

#include <wx/menu.h>

#include <gtk/gtk.h>

namespace
{
void OnActivate(GtkWidget* widget, gpointer data)
{
    auto* item = static_cast<wxMenuItem*>(data);
    if (!item->IsEnabled())
        return;
    const int checked =
        item->IsCheckable() ? gtk_check_menu_item_get_active(GTK_CHECK_MENU_ITEM(widget)) : -1;
    item->GetMenu()->SendEvent(item->GetId(), checked);
}
} // namespace

void SendCommandsDuringModal(wxMenu& menu)
{
    for (wxMenuItem* item : menu.GetMenuItems())
    {
        if (item->IsSeparator())
            continue;
        GtkWidget* widget = item->GetMenuItem();
        // wx's own handlers of the item, the one that drops the command among them, are
        // connected with the item as their data; this one sends it instead.
        g_signal_handlers_block_matched(widget, G_SIGNAL_MATCH_DATA, 0, 0, nullptr, nullptr, item);
        g_signal_connect(widget, "activate", G_CALLBACK(OnActivate), item);
    }
}

void PopDownMenu(wxMenu& menu)
{
    // Hiding is what wx's popup loop waits for.
    gtk_menu_popdown(GTK_MENU(menu.m_menu));
}

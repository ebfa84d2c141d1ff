#include "platform/StatusIconMiddleClick.h"

#include <gtk/gtk.h>

StatusIconMiddleClick::StatusIconMiddleClick(std::function<void()> pressed)
    : pressed(std::move(pressed))
{
    // Looked up by name: the icon's type is deprecated in GTK 3, and wx has it registered once
    // it has made its icon. An emission hook hears the icon without a pointer to it, which wx
    // keeps to itself.
    const GType type = g_type_from_name("GtkStatusIcon");
    if (type == 0)
        return;
    signal = g_signal_lookup("button-press-event", type);
    if (signal != 0)
        hook = g_signal_add_emission_hook(signal, 0, &StatusIconMiddleClick::OnPress, this,
                                          nullptr);
}

StatusIconMiddleClick::~StatusIconMiddleClick()
{
    if (hook != 0)
        g_signal_remove_emission_hook(signal, hook);
}

int StatusIconMiddleClick::OnPress(GSignalInvocationHint*, unsigned count, const GValue* values,
                                   void* self)
{
    if (count < 2 || !G_VALUE_HOLDS_BOXED(&values[1]))
        return TRUE;
    const auto* event = static_cast<const GdkEventButton*>(g_value_get_boxed(&values[1]));
    if (event != nullptr && event->type == GDK_BUTTON_PRESS && event->button == 2)
        static_cast<StatusIconMiddleClick*>(self)->pressed();
    // The hook stays for the next press.
    return TRUE;
}

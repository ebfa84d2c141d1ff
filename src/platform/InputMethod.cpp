#include "platform/InputMethod.h"

#include <wx/window.h>

#include <gtk/gtk.h>

namespace
{
// GtkIMContext's own behaviour: every key passes through, nothing is ever committed.
struct PassingContext
{
    GtkIMContext parent;
};

struct PassingContextClass
{
    GtkIMContextClass parent;
};

GType PassingContextType()
{
    static const GType type = g_type_register_static_simple(
        GTK_TYPE_IM_CONTEXT, "NorvalePassingContext", sizeof(PassingContextClass), nullptr,
        sizeof(PassingContext), nullptr, GTypeFlags(0));
    return type;
}
} // namespace

void SkipInputMethod(wxWindow& window)
{
    // One for the whole run; each window holds a reference of its own, which wx gives back
    // when the window goes.
    static GtkIMContext* const shared = GTK_IM_CONTEXT(g_object_new(PassingContextType(), nullptr));
    if (window.m_imContext == nullptr)
        window.m_imContext = GTK_IM_CONTEXT(g_object_ref(shared));
}

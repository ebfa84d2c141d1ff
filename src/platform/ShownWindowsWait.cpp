#include "platform/ShownWindowsWait.h"

#include <wx/toplevel.h>

#include <gtk/gtk.h>

ShownWindowsWait::ShownWindowsWait()
{
    // GTK emits map-event when the X server reports a window mapped; gtk_widget_get_mapped()
    // turns true as soon as the map is requested, long before. A hook on the signal sees the
    // windows of every class, including those made after it.
    mapEvent = g_signal_lookup("map-event", GTK_TYPE_WIDGET);
    hook = g_signal_add_emission_hook(mapEvent, 0, &ShownWindowsWait::OnMapEvent, this, nullptr);
}

ShownWindowsWait::~ShownWindowsWait()
{
    if (timer != 0)
        g_source_remove(timer);
    StopWatching();
}

void ShownWindowsWait::Wait(std::chrono::milliseconds limit, std::function<void()> done)
{
    this->done = std::move(done);
    for (const wxWindow* window : wxTopLevelWindows)
    {
        const GtkWidget* widget = window->GetHandle();
        if (window->IsShown() && mapped.count(widget) == 0)
            waiting.insert(widget);
    }
    mapped.clear();
    if (waiting.empty())
        timer = g_idle_add(&ShownWindowsWait::OnTimer, this);
    else
        timer =
            g_timeout_add(static_cast<unsigned>(limit.count()), &ShownWindowsWait::OnTimer, this);
}

int ShownWindowsWait::OnMapEvent(GSignalInvocationHint*, unsigned, const GValue* values, void* self)
{
    auto* wait = static_cast<ShownWindowsWait*>(self);
    auto* widget = static_cast<GtkWidget*>(g_value_get_object(&values[0]));
    if (!gtk_widget_is_toplevel(widget))
        return TRUE;
    if (wait->timer == 0)
        wait->mapped.insert(widget);
    else if (wait->waiting.erase(widget) != 0 && wait->waiting.empty())
    {
        g_source_remove(wait->timer);
        wait->timer = 0;
        // GLib removes the hook itself when this returns false.
        wait->hook = 0;
        wait->Finish();
        return FALSE;
    }
    return TRUE;
}

int ShownWindowsWait::OnTimer(void* self)
{
    auto* wait = static_cast<ShownWindowsWait*>(self);
    wait->timer = 0;
    wait->StopWatching();
    wait->Finish();
    return G_SOURCE_REMOVE;
}

void ShownWindowsWait::StopWatching()
{
    if (hook != 0)
        g_signal_remove_emission_hook(mapEvent, hook);
    hook = 0;
}

void ShownWindowsWait::Finish()
{
    waiting.clear();
    // Moved out first: the callback may destroy this wait.
    std::function<void()> then = std::move(done);
    done = nullptr;
    then();
}

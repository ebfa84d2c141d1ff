#include "platform/FolderWatch.h"

#include <gio/gio.h>

namespace
{
std::string NameOf(void* file)
{
    g_autofree char* name = g_file_get_basename(G_FILE(file));
    return name != nullptr ? name : std::string();
}
} // namespace

FolderWatch::FolderWatch(const std::string& folder,
                         std::function<void(const std::string& name)> changed)
    : changed(std::move(changed))
{
    g_autoptr(GFile) directory = g_file_new_for_path(folder.c_str());
    monitor = g_file_monitor_directory(directory, G_FILE_MONITOR_WATCH_MOVES, nullptr, nullptr);
    if (monitor != nullptr)
        handler = g_signal_connect(monitor, "changed", G_CALLBACK(&FolderWatch::OnChanged), this);
}

FolderWatch::~FolderWatch()
{
    if (monitor == nullptr)
        return;
    g_signal_handler_disconnect(monitor, handler);
    g_file_monitor_cancel(G_FILE_MONITOR(monitor));
    g_object_unref(monitor);
}

void FolderWatch::OnChanged(void*, void* file, void* other, int event, FolderWatch* self)
{
    switch (static_cast<GFileMonitorEvent>(event))
    {
    // A write is told once it is done, not at each block.
    case G_FILE_MONITOR_EVENT_CHANGES_DONE_HINT:
    case G_FILE_MONITOR_EVENT_DELETED:
    case G_FILE_MONITOR_EVENT_MOVED_IN:
    case G_FILE_MONITOR_EVENT_MOVED_OUT:
        self->changed(NameOf(file));
        break;
    case G_FILE_MONITOR_EVENT_RENAMED:
        // The old name is gone and the new one holds the file now.
        self->changed(NameOf(file));
        self->changed(NameOf(other));
        break;
    default:
        break;
    }
}

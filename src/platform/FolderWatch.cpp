#include "platform/FolderWatch.h"

#include <glib-unix.h>

#include <algorithm>
#include <cerrno>
#include <sys/inotify.h>
#include <unistd.h>

namespace
{
// Long enough to gather a burst (a sync engine renaming many files in), short enough that a
// change made elsewhere shows at once.
constexpr unsigned batchMs = 25;

constexpr uint32_t watched = IN_CLOSE_WRITE | IN_MOVED_TO | IN_CREATE | IN_MODIFY | IN_DELETE |
                             IN_MOVED_FROM | IN_EXCL_UNLINK;

bool KindOf(uint32_t mask, FolderChange::Kind& kind)
{
    using Kind = FolderChange::Kind;
    if (mask & IN_Q_OVERFLOW)
        kind = Kind::Overflow;
    else if (mask & IN_CLOSE_WRITE)
        kind = Kind::Written;
    else if (mask & IN_MOVED_TO)
        kind = Kind::Arrived;
    else if (mask & IN_CREATE)
        kind = Kind::Created;
    else if (mask & IN_MODIFY)
        kind = Kind::Writing;
    else if (mask & (IN_DELETE | IN_MOVED_FROM))
        kind = Kind::Gone;
    else
        return false;
    return true;
}
} // namespace

/// The GLib sources' callbacks.
struct FolderWatchSources
{
    static gboolean OnReadable(gint, GIOCondition, gpointer self)
    {
        static_cast<FolderWatch*>(self)->ReadEvents();
        return G_SOURCE_CONTINUE;
    }

    static gboolean OnBatch(gpointer self)
    {
        static_cast<FolderWatch*>(self)->SendBatch();
        return G_SOURCE_REMOVE;
    }
};

FolderWatch::FolderWatch(int folder, Changes changed) : changed(std::move(changed))
{
    inotify = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (inotify < 0)
        return;
    // The descriptor's entry in /proc leads to the folder it holds, wherever that is now.
    const std::string self = "/proc/self/fd/" + std::to_string(folder);
    watch = inotify_add_watch(inotify, self.c_str(), watched | IN_ONLYDIR);
    if (watch < 0)
        return;
    readSource = g_unix_fd_add(inotify, G_IO_IN, &FolderWatchSources::OnReadable, this);
}

FolderWatch::~FolderWatch()
{
    if (batchSource != 0)
        g_source_remove(batchSource);
    if (readSource != 0)
        g_source_remove(readSource);
    if (inotify >= 0)
        close(inotify);
}

void FolderWatch::ReadEvents()
{
    alignas(inotify_event) char buffer[16384];
    for (;;)
    {
        const ssize_t length = read(inotify, buffer, sizeof buffer);
        if (length < 0 && errno == EINTR)
            continue;
        if (length <= 0)
            break;
        for (ssize_t at = 0; at < length;)
        {
            const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
            at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
            FolderChange::Kind kind;
            if (!KindOf(event->mask, kind))
                continue;
            // A name is padded with NULs to its record's length.
            FolderChange change{event->len > 0 ? std::string(event->name) : std::string(), kind};
            // The two halves of a rename within the folder share a cookie and come one after
            // the other; only the latest few wait for their other half.
            if (event->mask & IN_MOVED_FROM)
            {
                if (renamedAway.size() == 8)
                    renamedAway.erase(renamedAway.begin());
                renamedAway.emplace_back(event->cookie, change.name);
            }
            else if (event->mask & IN_MOVED_TO)
            {
                const auto away = std::find_if(renamedAway.begin(), renamedAway.end(),
                                               [&](const auto& from)
                                               { return from.first == event->cookie; });
                if (away != renamedAway.end())
                {
                    change.from = std::move(away->second);
                    renamedAway.erase(away);
                }
            }
            pending.push_back(std::move(change));
        }
    }
    if (!pending.empty() && batchSource == 0)
        batchSource = g_timeout_add(batchMs, &FolderWatchSources::OnBatch, this);
}

void FolderWatch::SendBatch()
{
    batchSource = 0;
    std::vector<FolderChange> batch;
    batch.swap(pending);
    // The last use of this object: the handler may end the watch.
    changed(batch);
}

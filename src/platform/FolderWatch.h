#pragma once

#include <functional>
#include <string>

/// Tells when a file in a folder is written, made, renamed into place or removed, by its name.
/// A sync engine replaces a file by renaming another over it, so the folder is watched rather
/// than the file. The kernel tells of each change: nothing is polled while nothing changes.
class FolderWatch
{
public:
    /// Watches `folder`; `changed` gets the name of each file that changed there, on the
    /// toolkit's main loop, once its writer has finished with it.
    FolderWatch(const std::string& folder, std::function<void(const std::string& name)> changed);
    ~FolderWatch();
    FolderWatch(const FolderWatch&) = delete;
    FolderWatch& operator=(const FolderWatch&) = delete;

    /// False when the folder cannot be watched at all. A folder that is not there yet is
    /// watched: GLib tells of it once it is made.
    bool IsWatching() const { return monitor != nullptr; }

private:
    static void OnChanged(void* monitor, void* file, void* other, int event, FolderWatch* self);

    std::function<void(const std::string& name)> changed;
    void* monitor = nullptr;
    unsigned long handler = 0;
};

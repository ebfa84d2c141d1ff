#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

/// One thing that happened to a name in a watched folder.
struct FolderChange
{
    enum class Kind
    {
        Written,  ///< a writer closed the file after writing it
        Arrived,  ///< renamed into the folder or into place
        Created,  ///< made (a file made is written next; a link made is there whole)
        Writing,  ///< written to; a Written follows once its writer closes it
        Gone,     ///< removed or renamed away
        Overflow, ///< the kernel dropped changes: look at the whole folder again (no name)
    };
    std::string name;
    Kind kind;
    /// Of a name that arrived by a rename within the folder: the name it had before.
    std::string from = {};
};

/// Tells what happens in one folder, by name, through the kernel (inotify): nothing is polled
/// while nothing changes. The folder is watched by its descriptor, so the watch stays on the
/// same folder whatever is renamed or linked in the place of it or of a folder above it.
/// Changes are told in batches on the toolkit's main loop: a burst of hundreds costs one call.
class FolderWatch
{
public:
    using Changes = std::function<void(const std::vector<FolderChange>& changes)>;

    /// Watches the folder open as `folder`; `changed` gets the changes in the order they
    /// happened, a short moment after the first of a batch.
    FolderWatch(int folder, Changes changed);
    ~FolderWatch();
    FolderWatch(const FolderWatch&) = delete;
    FolderWatch& operator=(const FolderWatch&) = delete;

    /// False when the folder cannot be watched at all.
    bool IsWatching() const { return watch >= 0; }

private:
    friend struct FolderWatchSources;
    void ReadEvents();
    void SendBatch();

    Changes changed;
    int inotify = -1;
    int watch = -1;
    unsigned readSource = 0;
    unsigned batchSource = 0;
    std::vector<FolderChange> pending;
    /// The names renamed away and not yet seen arriving, by the kernel's cookie for the rename.
    std::vector<std::pair<uint32_t, std::string>> renamedAway;
};

#include "storage/ConflictCopies.h"

#include "platform/AtomicFile.h"
#include "storage/DataFileClaim.h"
#include "storage/FileSource.h"
#include "storage/NoteStorage.h"

#include <dirent.h>
#include <optional>
#include <unistd.h>

namespace
{
bool HasPrefix(const std::string& text, const std::string& start)
{
    return text.compare(0, start.size(), start) == 0;
}

bool HasSuffix(const std::string& text, const std::string& end)
{
    return text.size() >= end.size() &&
           text.compare(text.size() - end.size(), end.size(), end) == 0;
}

} // namespace

bool IsConflictCopyName(const std::string& name, const std::string& dataName)
{
    const std::size_t dot = dataName.rfind('.');
    const std::string stem = dot == std::string::npos ? dataName : dataName.substr(0, dot);
    const std::string extension = dot == std::string::npos ? std::string() : dataName.substr(dot);
    if (stem.empty() || name.size() <= stem.size() + extension.size() || !HasPrefix(name, stem) ||
        !HasSuffix(name, extension))
        return false;
    const std::string middle =
        name.substr(stem.size(), name.size() - stem.size() - extension.size());
    if (HasPrefix(middle, ".sync-conflict-"))
        return middle.size() > std::string(".sync-conflict-").size();
    // " (conflicted copy 2026-12-17 101500)" or " (Ann's conflicted copy 2026-12-17)"
    return HasPrefix(middle, " (") && HasSuffix(middle, ")") &&
           middle.find("conflicted copy ") != std::string::npos;
}

std::vector<ConflictCopy> ReadConflictCopies()
{
    std::vector<ConflictCopy> copies;
    if (!SavesIntoDataFile())
        return copies;
    const std::string path = DataFileTarget();
    // An engine that keeps a conflict copy moves the data file away first and a new one into
    // place after: the copy is taken once the new file is there.
    if (access(path.c_str(), F_OK) != 0)
        return copies;
    const std::string folder = DirectoryOf(path);
    const std::string dataName = path.substr(path.rfind('/') + 1);
    DIR* listing = opendir(folder.c_str());
    if (listing == nullptr)
        return copies;
    while (const dirent* entry = readdir(listing))
    {
        if (!IsConflictCopyName(entry->d_name, dataName))
            continue;
        const std::string copy = folder + "/" + entry->d_name;
        FileSource file;
        std::string error;
        if (!file.Open(copy, error))
            continue;
        std::optional<StoredData> content = ReadWholeDataFile(file);
        if (content && file.Error().empty())
            copies.push_back({copy, std::move(*content)});
    }
    closedir(listing);
    return copies;
}

void RemoveConflictCopy(const ConflictCopy& copy)
{
    unlink(copy.path.c_str());
}

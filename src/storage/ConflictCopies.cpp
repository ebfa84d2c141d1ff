/*
 * Picks a sync engine's conflict copies out of a folder by name, reads their notes, and clears a
 * copy away once its notes are held elsewhere. Names from Present go to Read, and each copy Read
 * returns goes to Settle after its notes are in the data file, since Settle may delete it. Copies
 * that fail to read are remembered with their state; a readable one is returned by each Read until
 * it is gone. The folder is held by reference and must outlive the object.
 */
#include "storage/ConflictCopies.h"

#include "storage/FileSource.h"
#include "storage/KeptCopies.h"

#include <algorithm>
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
    // Without the size test first, the subtraction would wrap around for a text shorter than the
    // ending.
    return text.size() >= end.size() &&
           text.compare(text.size() - end.size(), end.size(), end) == 0;
}
} // namespace

bool IsConflictCopyName(const std::string& name, const std::string& dataName)
{
    const std::size_t dot = dataName.rfind('.');
    const std::string stem = dot == std::string::npos ? dataName : dataName.substr(0, dot);
    const std::string extension = dot == std::string::npos ? std::string() : dataName.substr(dot);
    // The name must be longer than stem and extension together, so the two cannot overlap and the
    // data file itself does not match. For "notes.dat", "notes.sync-conflict-1.dat" leaves the
    // middle ".sync-conflict-1".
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

ConflictCopies::ConflictCopies(const HeldFolder& folder, std::string dataName)
    : folder(folder), dataName(std::move(dataName))
{
}

std::vector<std::string> ConflictCopies::Present() const
{
    std::vector<std::string> names = folder.Names();
    names.erase(std::remove_if(names.begin(), names.end(),
                               [this](const std::string& name)
                               { return !IsConflictCopyName(name, dataName); }),
                names.end());
    return names;
}

std::vector<ConflictCopy> ConflictCopies::Read(const std::vector<std::string>& names)
{
    std::vector<ConflictCopy> copies;
    for (const std::string& name : names)
    {
        if (!IsConflictCopyName(name, dataName) ||
            std::any_of(copies.begin(), copies.end(),
                        [&](const ConflictCopy& copy) { return copy.name == name; }))
            continue;
        std::string error;
        const int file = folder.OpenToRead(name, error);
        if (file < 0)
            continue;
        // Taken from the open file, so it describes what is read even if the name is given to
        // another file meanwhile.
        const FileState state = StateOfOpenFile(file);
        const auto seen = judged.find(name);
        if (seen != judged.end() && seen->second == state)
        {
            close(file);
            continue;
        }
        FileSource source;
        source.Adopt(file);
        std::optional<StoredData> content = ReadWholeDataFile(source);
        // A read error can end the input between two records and look like a complete file, so the
        // source's error is checked as well.
        if (!content || !source.Error().empty())
        {
            judged[name] = state;
            continue;
        }
        judged.erase(name);
        const bool cut = content->moreNotes ||
                         std::any_of(content->notes.begin(), content->notes.end(),
                                     [](const StoredNote& note) { return note.cutFrom > 0; });
        copies.push_back({name, std::move(*content), cut, state});
    }
    return copies;
}

std::string ConflictCopies::Settle(const ConflictCopy& copy)
{
    if (!copy.cut)
    {
        folder.Remove(copy.name);
        return std::string();
    }
    // A cut copy still holds text that the notes read from it lack, so it is renamed instead of
    // deleted. An empty result here means the move gave no name.
    const std::string kept = MoveToKeptCopy(folder, copy.name, dataName, "whole");
    return kept.empty() ? std::string() : folder.PathOf(kept);
}

/*
 * Keeps recently deleted notes in a file of their own, oldest first, so that they can be listed
 * and taken out again. Nothing is cached: each operation reads the whole file, and a change
 * rewrites it whole through a new file renamed over the old. KeepIn has to supply the folder
 * first; until then reading fails with the reason it was given.
 */
#include "storage/DeletedNotes.h"

#include "platform/HeldFolder.h"
#include "storage/FileSource.h"
#include "storage/NoteMerge.h"

#include <algorithm>

DeletedNotes::DeletedNotes(std::function<std::time_t()> clock) : clock(std::move(clock)) {}

DeletedNotes::~DeletedNotes() = default;

void DeletedNotes::KeepIn(std::unique_ptr<HeldFolder> keptIn, std::string fileName,
                          std::string reason)
{
    folder = std::move(keptIn);
    name = std::move(fileName);
    whyNone = std::move(reason);
}

std::optional<std::vector<StoredNote>> DeletedNotes::Read(std::string& error) const
{
    if (!folder)
    {
        error = whyNone.empty() ? "there is no folder to keep deleted notes in" : whyNone;
        return std::nullopt;
    }
    const int file = folder->OpenToRead(name, error);
    // A negative result with no error text means the file does not exist, which is an empty store
    // and no failure.
    if (file < 0)
    {
        // None kept yet.
        if (error.empty())
            return std::vector<StoredNote>();
        error = "cannot read " + folder->PathOf(name) + ": " + error;
        return std::nullopt;
    }
    FileSource source;
    source.Adopt(file);
    std::optional<StoredData> data = ReadWholeDataFile(source);
    if (!source.Error().empty())
    {
        error = "cannot read " + folder->PathOf(name) + ": " + source.Error();
        return std::nullopt;
    }
    if (!data)
    {
        error = folder->PathOf(name) + " is damaged";
        return std::nullopt;
    }
    return std::move(data->notes);
}

// Uses `folder` unchecked: Keep and Remove get here only once Read has succeeded or the folder was
// tested.
bool DeletedNotes::Write(const std::vector<StoredNote>& notes, std::string& error) const
{
    FileState written;
    const std::string fresh = folder->WriteNew(
        name + ".new-", WriteDataFile(StoredOptions(), notes), 0600, written, error);
    if (fresh.empty())
        return false;
    if (!folder->Replace(fresh, name, error))
    {
        folder->Remove(fresh);
        return false;
    }
    folder->Sync();
    return true;
}

bool DeletedNotes::Keep(const std::vector<StoredNote>& notes, std::string& error)
{
    std::optional<std::vector<StoredNote>> kept = Read(error);
    // Without a folder, or with no regular file under the name, there is nothing to set aside, and
    // Read's error goes back to the caller.
    if (!kept && folder && folder->StateOf(name).regular)
    {
        // A store that cannot be read as a whole is set aside as it is, and a new one begun:
        // the notes deleted from now on are kept, and none of the old store is written over.
        std::string asideError;
        if (!folder->Replace(name, name + ".damaged", asideError))
            return false;
        error.clear();
        kept.emplace();
    }
    if (!kept)
        return false;
    const std::time_t now = clock();
    // Each note is copied, so the caller's list stays unstamped; the whole batch shares one
    // deletion time.
    for (StoredNote note : notes)
    {
        note.deletedAt = now;
        kept->push_back(std::move(note));
    }
    // The last ones, and every one deleted lately.
    std::vector<StoredNote> still;
    // With 103 notes, indexes 3 to 102 stay by count, and 0 to 2 only if younger than `keptAge`.
    // Adding to `i` rather than subtracting from the size avoids unsigned wraparound when fewer
    // than `keptCount` are kept.
    for (std::size_t i = 0; i < kept->size(); ++i)
        if (i + keptCount >= kept->size() || now - (*kept)[i].deletedAt < keptAge)
            still.push_back(std::move((*kept)[i]));
    return Write(still, error);
}

std::optional<std::vector<StoredNote>> DeletedNotes::List(std::string& error) const
{
    std::optional<std::vector<StoredNote>> kept = Read(error);
    if (kept)
        std::reverse(kept->begin(), kept->end());
    return kept;
}

bool DeletedNotes::Remove(const StoredNote& note, std::string& error)
{
    std::optional<std::vector<StoredNote>> kept = Read(error);
    if (!kept)
        return false;
    // SameNote ignores the deletion time, so it is compared too: the same note deleted twice makes
    // two entries, and only the chosen one goes.
    const auto found =
        std::find_if(kept->begin(), kept->end(),
                     [&](const StoredNote& each)
                     { return each.deletedAt == note.deletedAt && SameNote(each, note); });
    if (found == kept->end())
        return true;
    kept->erase(found);
    return Write(*kept, error);
}

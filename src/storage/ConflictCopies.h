#pragma once

#include "platform/HeldFolder.h"
#include "storage/DataFile.h"

#include <map>
#include <string>
#include <vector>

/// Whether `name` is the copy of the data file named `dataName` that a sync engine keeps when
/// two machines changed it before it could pass the change on: Syncthing's
/// "<stem>.sync-conflict-<date>-<time>-<device><ext>", Nextcloud's
/// "<stem> (conflicted copy <date> <time>)<ext>" and Dropbox's
/// "<stem> (<machine>'s conflicted copy <date>)<ext>".
bool IsConflictCopyName(const std::string& name, const std::string& dataName);

/// A sync engine's conflict copy of the data file and its notes.
struct ConflictCopy
{
    std::string name;
    StoredData content;
    /// A note of it was cut to what a note holds, or it holds more notes than Norvale shows:
    /// the copy must be kept whole rather than removed.
    bool cut = false;
    /// Its state as it was read.
    FileState state;
};

/// The conflict copies beside the data file. Each copy is read once: one that cannot be read
/// whole is judged by its name and state and left where it is, and not read again while it
/// stays as it is, however often the folder changes.
class ConflictCopies
{
public:
    ConflictCopies(const HeldFolder& folder, std::string dataName);

    /// The names of the conflict copies in the folder now.
    std::vector<std::string> Present() const;
    /// Of `names`, the conflict copies not judged before that can be read whole.
    std::vector<ConflictCopy> Read(const std::vector<std::string>& names);
    /// Takes a copy whose notes the data file holds now out of the folder: removed, or, when
    /// it was cut, kept whole as `dataName`.whole-<date>; returns that copy's path, or empty.
    std::string Settle(const ConflictCopy& copy);

private:
    const HeldFolder& folder;
    std::string dataName;
    std::map<std::string, FileState> judged;
};

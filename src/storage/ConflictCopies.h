#pragma once

#include "storage/DataFile.h"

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
    std::string path;
    StoredData content;
};

/// The conflict copies beside the data file that can be read whole; the others are left as
/// they are. None while this run does not save into the data file, or while the data file is
/// missing.
std::vector<ConflictCopy> ReadConflictCopies();
/// Removes a conflict copy whose notes the data file holds now.
void RemoveConflictCopy(const ConflictCopy& copy);

#pragma once

#include "storage/DataFile.h"

#include <wx/string.h>

#include <optional>
#include <string>
#include <vector>

/// Two versions of the data file: the one this run last read or wrote, and the one on disk
/// now, which someone else (a sync engine, another machine's Norvale) wrote since.
struct OutsideChange
{
    StoredData base;
    StoredData theirs;
};

/// Takes the state of the data file as the start opens it to read it: a change made while it
/// is read is then seen as a change from outside.
void TakeDataFileState();
/// Remembers `data` as what the data file held when the start read it.
void RememberReadDataFile(StoredData data);
/// Remembers `data` as what the data file holds now, as this run has just written it.
void RememberDataFile(StoredData data);

/// Whether the data file on disk is still what this run last read or wrote; when someone else
/// has changed it since, both versions, and the new one is remembered. Costs a stat while
/// nothing changed. A file that cannot be read whole is not taken: it is kept beside the data
/// file as unreadable-<date> (the next save replaces it), and `warnings` says so. A file that
/// is gone is no change: the next save makes it again. Nothing while this run does not save
/// into the data file.
std::optional<OutsideChange> ReadOutsideChange(std::vector<wxString>& warnings);

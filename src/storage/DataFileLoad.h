#pragma once

#include "storage/DataFile.h"
#include "storage/StoreNotice.h"

#include <wx/string.h>

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class DataFileStore;
class FileSource;

/// One reading of the data file at the start: its options, then its notes one by one, then
/// what the user must be told about the file.
class DataFileLoad
{
public:
    /// Opens the claimed data file of `store` and reads its header. A termination signal (see
    /// CatchTerminationSignals) while the file is read ends the notes, and gives the file up.
    explicit DataFileLoad(DataFileStore& store);
    ~DataFileLoad();
    DataFileLoad(const DataFileLoad&) = delete;
    DataFileLoad& operator=(const DataFileLoad&) = delete;

    /// The global options; nothing when there is no file or it cannot be read.
    std::optional<StoredOptions> Options() const;
    /// The next note; false after the last one, and after `largestNoteCount` notes.
    bool Next(StoredNote& note);
    /// After the notes: remembers what was read as what the file holds, keeps the file whole
    /// beside itself when the notes read lack part of it, and gives what the user must be told
    /// (a file that cannot be read, or only in part, a damaged one, notes too long to show,
    /// more notes than Norvale shows).
    std::vector<StoreNotice> Finish();

private:
    void KeepWholeFile(const char* kind, StoreNotice notice);

    DataFileStore& store;
    std::unique_ptr<FileSource> file;
    std::unique_ptr<DataFileReader> reader;
    /// The options and notes read so far.
    StoredData read;
    std::vector<std::size_t> cutSizes;
    std::vector<StoreNotice> warnings;
};

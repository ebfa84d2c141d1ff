#pragma once

#include "storage/DataFile.h"

#include <wx/string.h>

class FileSource;

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <vector>

/// One reading of the data file at the start: its options, then its notes one by one, then
/// what the user must be told about the file. Claims the file first when none is claimed.
class DataFileLoad
{
public:
    /// Opens the data file and reads its header. A termination signal (see
    /// CatchTerminationSignals) while the file is read ends the notes, and gives the file up.
    DataFileLoad();
    ~DataFileLoad();
    DataFileLoad(const DataFileLoad&) = delete;
    DataFileLoad& operator=(const DataFileLoad&) = delete;

    /// The global options; nothing when there is no file or it cannot be read.
    std::optional<StoredOptions> Options() const;
    /// The next note; false after the last one.
    bool Next(StoredNote& note);
    /// After the notes: remembers what was read as what the file holds, keeps the file whole
    /// beside itself when the notes read lack part of it, and gives what the user must be told
    /// (a file that cannot be read, or only in part, a damaged one, notes too long to show).
    std::vector<wxString> Finish();

private:
    void KeepWholeFile(const char* kind, const wxString& what);

    std::string path;
    std::unique_ptr<FileSource> file;
    std::unique_ptr<DataFileReader> reader;
    /// The options and notes read so far.
    StoredData read;
    std::vector<std::size_t> cutSizes;
    std::vector<wxString> warnings;
};

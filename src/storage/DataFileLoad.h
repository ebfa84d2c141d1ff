#pragma once

#include "storage/DataFile.h"

#include <wx/string.h>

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
    /// Reads the data file whole. A termination signal (see CatchTerminationSignals) during the
    /// read gives the file up, and there is nothing to read.
    DataFileLoad();
    ~DataFileLoad();
    DataFileLoad(const DataFileLoad&) = delete;
    DataFileLoad& operator=(const DataFileLoad&) = delete;

    /// The global options; nothing when there is no file or it cannot be read.
    std::optional<StoredOptions> Options() const;
    /// The next note; false after the last one.
    bool Next(StoredNote& note);
    /// After the notes: keeps the file whole beside itself when the notes read lack part of it,
    /// and gives what the user must be told (a file that cannot be read, a damaged one, notes
    /// too long to show).
    std::vector<wxString> Finish();

private:
    void KeepWholeFile(const char* kind, const wxString& what);

    std::string path;
    /// The file as read (see KnownDataFileBytes).
    const std::string* bytes = nullptr;
    std::unique_ptr<DataFileReader> reader;
    std::size_t read = 0;
    std::vector<std::size_t> cutSizes;
    std::vector<wxString> warnings;
};

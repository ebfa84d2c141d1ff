#pragma once

#include "storage/DataFile.h"

#include <wx/string.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

/// The full path of the data file; set by ClaimDataFile, empty while no file is claimed.
extern wxString dataFilePath;

/// Chooses the data file (beside the program or per user) and locks it against every other
/// Norvale for the rest of the run. False when it cannot: `problem` tells the user why, and
/// the file must be neither read nor written.
bool ClaimDataFile(wxString& problem);
/// Gives up the data file for the rest of the run: later saves write nothing.
void AbandonDataFile();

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
    std::string path;
    std::string bytes;
    std::unique_ptr<DataFileReader> reader;
    std::size_t read = 0;
    std::vector<std::size_t> cutSizes;
    std::vector<wxString> warnings;
};

/// Rewrites the data file whole with `options` and `notes`, or the file this run saves in
/// instead. False with `error` set when the save fails; `warnings` gains what the user must be
/// told about the file from now on. Writes nothing once the file is given up.
bool WriteNotes(const StoredOptions& options, const std::vector<StoredNote>& notes,
                std::string& error, std::vector<wxString>& warnings);
/// The file a save replaces: the data file with its links followed.
std::string DataFileTarget();

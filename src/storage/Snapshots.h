#pragma once

#include "storage/DataFile.h"

#include <cstddef>
#include <ctime>
#include <functional>
#include <optional>
#include <string>
#include <vector>

class HeldFolder;

/// Daily copies of the data file, kept on this machine so that the notes as they stood on an
/// earlier day can be gone back to: one a day at most, taken at a save when the notes differ
/// from the last copy; the copies of the last `keptDays` days that have one, and before them
/// the last copy of each of `keptWeeks` weeks. A copy is named by its local date.
class Snapshots
{
public:
    /// The folder of the copies in the user's state folder, and beside the data file of a
    /// portable copy.
    static constexpr char folderName[] = "snapshots";
    static constexpr char portableFolderName[] = "norvale-snapshots";
    static constexpr std::size_t keptDays = 7;
    static constexpr std::size_t keptWeeks = 4;

    /// Where the copies are kept: in the user's state folder `stateFolder`, or, for a portable
    /// copy, which puts nothing in the home, beside its data file in `dataFolder`.
    static std::string FolderPath(bool portable, const std::string& dataFolder,
                                  const std::string& stateFolder);

    /// `clock` gives the time now, in seconds; tests set it.
    explicit Snapshots(std::function<std::time_t()> clock = [] { return std::time(nullptr); });

    /// Whether today has not been looked at yet: only then does a save look at the copies.
    bool Due() const;
    /// After a save: copies the data file, open as `file`, into `folder` unless a copy was
    /// made today or the last copy holds the same bytes, and lets go of those past keeping.
    /// Today is looked at once, whatever comes of it: a failed copy is tried again tomorrow.
    void AfterSave(const HeldFolder& folder, int file);
    /// The dates of the copies in `folder`, the latest first, as YYYY-MM-DD.
    static std::vector<std::string> Dates(const HeldFolder& folder);
    /// The name of the copy of `date`.
    static std::string NameOf(const std::string& date);
    /// The notes of the copy of `date` in `folder`; nothing, with `error` saying why, when there
    /// is none or it cannot be read whole.
    static std::optional<std::vector<StoredNote>> Read(const HeldFolder& folder,
                                                       const std::string& date, std::string& error);
    /// One copy and its notes.
    struct Copy
    {
        std::string date;
        std::vector<StoredNote> notes;
    };
    /// The copies in `folder` that can be read whole, the latest first.
    static std::vector<Copy> ReadAll(const HeldFolder& folder);
    /// The notes of a copy to bring back beside the notes `now`: each that is not among them,
    /// wherever it stands and whether it shows or not, once.
    static std::vector<StoredNote> Missing(const std::vector<StoredNote>& copy,
                                           const std::vector<StoredNote>& now);

private:
    std::string Today() const;

    std::function<std::time_t()> clock;
    /// The day the copies were last looked at.
    std::string lookedOn;
};

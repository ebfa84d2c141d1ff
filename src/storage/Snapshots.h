#pragma once

#include <cstddef>
#include <ctime>
#include <functional>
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

private:
    std::string Today() const;

    std::function<std::time_t()> clock;
    /// The day the copies were last looked at.
    std::string lookedOn;
};

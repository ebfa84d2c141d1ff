/*
 * Keeps dated copies of an open data file in a folder, thins them out, and reads notes back from
 * them. The folder itself is the only list of copies: AfterSave, Read and ReadAll all go through
 * Dates, which picks out the names that NameOf could have made. The one state held between calls
 * is `lookedOn`, which AfterSave sets and Due compares with the local date. Missing works on notes
 * already read and touches no file.
 */
#include "storage/Snapshots.h"

#include "platform/HeldFolder.h"
#include "storage/FileSource.h"
#include "storage/NoteMerge.h"

#include <algorithm>
#include <cstring>
#include <unistd.h>

namespace
{
// Dates finds copies by these two alone, so after a change to either, copies under the old names
// would be neither read nor removed.
const std::string prefix = "norvale-";
const std::string suffix = ".bin";

/// Whether the two open files hold the same bytes.
bool SameBytes(int a, int b)
{
    // pread takes its own offset, so the file position of both descriptors stays where the caller
    // had it.
    char first[65536];
    char second[sizeof first];
    for (off_t offset = 0;;)
    {
        const ssize_t got = pread(a, first, sizeof first, offset);
        if (got < 0)
            return false;
        // The second file, read to the same length (a short read is not its end).
        ssize_t other = 0;
        while (other < got)
        {
            const ssize_t more =
                pread(b, second + other, static_cast<size_t>(got - other), offset + other);
            if (more <= 0)
                break;
            other += more;
        }
        if (other != got || std::memcmp(first, second, static_cast<size_t>(got)) != 0)
            return false;
        // The first file is at its end, but the second may be longer. With 100 and 101 bytes, the
        // first round matches 100, and the read at offset 100 then gets one byte, so they differ.
        if (got == 0)
            return pread(b, second, 1, offset) == 0;
        offset += got;
    }
}

/// The days since 1970 of a date YYYY-MM-DD.
long DayOf(const std::string& date)
{
    // The text must already have digits in these places, as stoi throws otherwise. timegm counts
    // in UTC, so no change to summer time makes a day shorter or longer, and it carries impossible
    // days over: 2023-02-30 becomes 2 March.
    std::tm day{};
    day.tm_year = std::stoi(date.substr(0, 4)) - 1900;
    day.tm_mon = std::stoi(date.substr(5, 2)) - 1;
    day.tm_mday = std::stoi(date.substr(8, 2));
    return static_cast<long>(timegm(&day) / (24 * 60 * 60));
}

/// Whether `text` is a day of the calendar as YYYY-MM-DD.
bool IsDate(const std::string& text)
{
    if (text.size() != 10 || text[4] != '-' || text[7] != '-')
        return false;
    for (const std::size_t i : {0, 1, 2, 3, 5, 6, 8, 9})
        if (text[i] < '0' || text[i] > '9')
            return false;
    // The day itself, written back, is the same text: no 13th month, no 30 February.
    const std::time_t day = static_cast<std::time_t>(DayOf(text)) * 24 * 60 * 60;
    std::tm written{};
    char again[16];
    gmtime_r(&day, &written);
    std::strftime(again, sizeof again, "%Y-%m-%d", &written);
    return text == again;
}
} // namespace

std::string Snapshots::FolderPath(bool portable, const std::string& dataFolder,
                                  const std::string& stateFolder)
{
    return portable ? dataFolder + "/" + portableFolderName : stateFolder + "/" + folderName;
}

Snapshots::Snapshots(std::function<std::time_t()> clock) : clock(std::move(clock)) {}

std::string Snapshots::Today() const
{
    const std::time_t now = clock();
    std::tm local{};
    char date[16];
    localtime_r(&now, &local);
    std::strftime(date, sizeof date, "%Y-%m-%d", &local);
    return date;
}

bool Snapshots::Due() const
{
    // `lookedOn` starts empty, which equals no date, so a new object is due at once.
    return lookedOn != Today();
}

std::string Snapshots::NameOf(const std::string& date)
{
    return prefix + date + suffix;
}

std::vector<std::string> Snapshots::Dates(const HeldFolder& folder)
{
    std::vector<std::string> dates;
    // The length is tested first, which keeps the later cuts inside the name: 8 + 10 + 4 = 22
    // characters.
    for (const std::string& name : folder.Names())
        if (name.size() == prefix.size() + 10 + suffix.size() && name.rfind(prefix, 0) == 0 &&
            name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0 &&
            IsDate(name.substr(prefix.size(), 10)) && folder.StateOf(name).regular)
            dates.push_back(name.substr(prefix.size(), 10));
    // In this form the order of the text is the order of the days. AfterSave relies on the latest
    // being in front.
    std::sort(dates.rbegin(), dates.rend());
    return dates;
}

void Snapshots::AfterSave(const HeldFolder& folder, int file)
{
    // Taken once, so that a save running past midnight checks and names the copy by the same day.
    const std::string today = Today();
    lookedOn = today;
    std::vector<std::string> dates = Dates(folder);
    // Copies of days to come (the clock was set back) are left as they are, and count not.
    dates.erase(std::remove_if(dates.begin(), dates.end(),
                               [&](const std::string& date) { return date > today; }),
                dates.end());
    if (!dates.empty() && dates.front() == today)
        return;
    if (!dates.empty())
    {
        std::string error;
        const int last = folder.OpenToRead(NameOf(dates.front()), error);
        // A last copy that cannot be opened or compared counts as different, so a new one is made.
        const bool same = last >= 0 && SameBytes(file, last);
        if (last >= 0)
            close(last);
        if (same)
            return;
    }
    std::string error;
    // A failed copy ends here, before any older one is removed.
    if (!folder.CopyNew(file, NameOf(today), 0600, error))
        return;
    folder.Sync();
    // Later days were erased and today's copy ruled out above, so the front is its place in the
    // order.
    dates.insert(dates.begin(), today);
    // The last days' copies, then the latest copy of each week before them.
    std::vector<long> dailyWeeks;
    std::vector<long> weeks;
    for (std::size_t i = 0; i < dates.size(); ++i)
    {
        // Weeks from Monday: 1970-01-01 was a Thursday.
        const long week = (DayOf(dates[i]) + 3) / 7;
        const auto among = [week](const std::vector<long>& list)
        { return std::find(list.begin(), list.end(), week) != list.end(); };
        // With a copy every day up to Wednesday 2024-05-15, those of the 15th back to the 9th stay
        // as daily ones. The 8th, 7th and 6th go, as their week already has daily copies; Sunday
        // the 5th stays for the week before.
        if (i < keptDays)
            dailyWeeks.push_back(week);
        else if (weeks.size() < keptWeeks && !among(dailyWeeks) && !among(weeks))
            weeks.push_back(week);
        else
            folder.Remove(NameOf(dates[i]));
    }
}

std::optional<std::vector<StoredNote>> Snapshots::Read(const HeldFolder& folder,
                                                       const std::string& date, std::string& error)
{
    // Only a date found in the folder goes on into a file name, whatever text the caller passes.
    const std::vector<std::string> dates = Dates(folder);
    if (std::find(dates.begin(), dates.end(), date) == dates.end())
    {
        error = "there is no snapshot of " + date;
        return std::nullopt;
    }
    const std::string name = NameOf(date);
    const int file = folder.OpenToRead(name, error);
    if (file < 0)
    {
        error = "cannot read " + folder.PathOf(name) + ": " +
                (error.empty() ? std::string("it is gone") : error);
        return std::nullopt;
    }
    FileSource source;
    source.Adopt(file);
    std::optional<StoredData> data = ReadWholeDataFile(source);
    // Asked before `data`, so that a failed read is not reported as damage.
    if (!source.Error().empty())
    {
        error = "cannot read " + folder.PathOf(name) + ": " + source.Error();
        return std::nullopt;
    }
    if (!data)
    {
        error = folder.PathOf(name) + " is damaged";
        return std::nullopt;
    }
    return std::move(data->notes);
}

std::vector<Snapshots::Copy> Snapshots::ReadAll(const HeldFolder& folder)
{
    std::vector<Copy> copies;
    for (const std::string& date : Dates(folder))
    {
        // The reason is dropped: one bad copy is passed over and the others are still returned.
        std::string unreadable;
        if (std::optional<std::vector<StoredNote>> notes = Read(folder, date, unreadable))
            copies.push_back({date, std::move(*notes)});
    }
    return copies;
}

std::vector<StoredNote> Snapshots::Missing(const std::vector<StoredNote>& copy,
                                           const std::vector<StoredNote>& now)
{
    // Shown or hidden, it is the same note.
    const auto alike = [](StoredNote a, const StoredNote& b)
    {
        // `a` is a copy of the note, so this changes nothing for the caller.
        a.hiddenAlone = b.hiddenAlone;
        return SameNoteElsewhere(a, b);
    };
    std::vector<StoredNote> missing;
    // Checked against the notes already collected too: a copy holding A, A and B, with only B
    // there now, gives A once.
    for (const StoredNote& note : copy)
        if (std::none_of(now.begin(), now.end(),
                         [&](const StoredNote& other) { return alike(note, other); }) &&
            std::none_of(missing.begin(), missing.end(),
                         [&](const StoredNote& other) { return alike(note, other); }))
            missing.push_back(note);
    return missing;
}

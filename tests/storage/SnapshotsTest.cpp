/*
 * Checks the dated copies made of a data file: when one is made, which are kept, and how their
 * notes are read and compared. The fixture has one temporary folder for the data file and another
 * for the copies, with a clock that reads `now`. A simulated save writes the file first, asks
 * whether a copy is due, and only then passes the open file on to be copied. Reading and listing
 * are static and work from the folder alone, so tests can also plant files there by hand.
 */
#include "storage/Snapshots.h"

#include "StoredDataMatchers.h"
#include "StoredFiles.h"
#include "TempDir.h"
#include "platform/HeldFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>

namespace
{
class SnapshotsTest : public testing::Test
{
protected:
    SnapshotsTest()
    {
        // Copies are named by the local date.
        setenv("TZ", "UTC", 1);
        // Makes the C library take up the changed TZ at once; localtime_r, for one, need not look
        // at it by itself.
        tzset();
        std::string error;
        EXPECT_TRUE(folder.Open(copies.Path().utf8_string(), error)) << error;
    }

    /// A save on day `day` of January 2027 of a data file holding `bytes`.
    void SaveOn(int day, const std::string& bytes)
    {
        // Day 2, for example, gives 1798761600 + 86400 + 43200 = 1798891200. Noon stays well clear
        // of the change of date.
        now = 1798761600 + (day - 1) * 24 * 60 * 60 + 12 * 60 * 60; // 2027-01-0N 12:00 UTC
        const wxString file = data.Path() + "/norvale.bin";
        WriteBytes(file, bytes);
        if (!snapshots.Due())
            return;
        // Opened after the write, so the descriptor reads the bytes just saved. It is still closed
        // here once AfterSave has returned.
        const int open = ::open(file.utf8_str(), O_RDONLY | O_CLOEXEC);
        ASSERT_GE(open, 0);
        snapshots.AfterSave(folder, open);
        close(open);
    }

    TempDir data;
    TempDir copies;
    HeldFolder folder;
    std::time_t now = 0;
    Snapshots snapshots{[this] { return now; }};
};

TEST_F(SnapshotsTest, OneCopyADayWhenTheNotesChangedKeepingAWeekOfDaysAndFourWeeksBefore)
{
    // What is left at the end is the seven days from 31 back to 25 January, then the last copy of
    // each of the four weeks before: the Sundays 24, 17, 10 and 3.
    for (int day = 1; day <= 31; ++day)
    {
        // Day 11 saves what day 10 did: nothing to copy.
        SaveOn(day, day == 11 ? "day 10" : "day " + std::to_string(day));
        // A second save on the same day copies nothing more.
        SaveOn(day, "later on day " + std::to_string(day));
    }
    // 2027-01-01 is a Friday; the weeks begin on Mondays 4, 11, 18 and 25 January.
    EXPECT_EQ(Snapshots::Dates(folder),
              (std::vector<std::string>{"2027-01-31", "2027-01-30", "2027-01-29", "2027-01-28",
                                        "2027-01-27", "2027-01-26", "2027-01-25", "2027-01-24",
                                        "2027-01-17", "2027-01-10", "2027-01-03"}));
    // The first save of the day is the one copied: the file held "later on day 31" afterwards, and
    // the copy does not.
    EXPECT_EQ(ReadBytes(copies.Path() + "/" + Snapshots::NameOf("2027-01-31")), "day 31");
    EXPECT_EQ(ReadBytes(copies.Path() + "/" + Snapshots::NameOf("2027-01-10")), "day 10");
    EXPECT_EQ(FileMode(copies.Path() + "/" + Snapshots::NameOf("2027-01-31")), 0600);
}

TEST_F(SnapshotsTest, OnlyItsOwnCopiesCount)
{
    WriteBytes(copies.Path() + "/notes.txt", "someone's");
    WriteBytes(copies.Path() + "/norvale-2027-13-99.bin", "not a date");
    // This has the shape of a date but names no real day, so matching digits and dashes is not
    // enough.
    WriteBytes(copies.Path() + "/norvale-2027-02-30.bin", "nor this");
    // Made on a machine whose clock ran ahead: it neither stands for today nor goes.
    WriteBytes(copies.Path() + "/norvale-2027-06-01.bin", "ahead");
    SaveOn(2, "day 2");
    EXPECT_EQ(Snapshots::Dates(folder), (std::vector<std::string>{"2027-06-01", "2027-01-02"}));
    // The four files planted above and the one copy made for 2 January.
    EXPECT_EQ(Listing(copies.Path()).size(), 5u) << "nothing else is touched";
}

TEST(SnapshotsRestoreTest, OnlyTheNotesThatAreNotAmongTheNotesNowComeBack)
{
    StoredNote pink = TextNote("pink");
    pink.noteColour = {255, 192, 203};
    StoredNote hidden = TextNote("hidden now");
    hidden.hiddenAlone = true;
    StoredNote onTop = TextNote("on top then");
    onTop.onTop = true;
    // "same" stands at x 500 here and at 10 in the copy, so place does not count. "on top then"
    // has `onTop` unset here and set in the copy, so that does count, and the note comes back
    // although its text is present.
    const std::vector<StoredNote> now = {TextNote("same", 500), TextNote("changed since"), hidden,
                                         TextNote("on top then")};
    const std::vector<StoredNote> copy = {
        TextNote("same"),       // moved since: still among them
        TextNote("changed"),    // an earlier text
        TextNote("hidden now"), // hidden since: still among them
        onTop,                  // another option then
        pink,                   // another colour
        pink,                   // twice in the copy: once back
        TextNote("gone"),
    };
    EXPECT_EQ(Texts(Snapshots::Missing(copy, now)),
              (std::vector<std::string>{"changed", "on top then", "pink", "gone"}));
    EXPECT_TRUE(Snapshots::Missing(now, now).empty());
    // With no notes now, all seven of the copy are missing, but the two equal pink ones count
    // once: six.
    EXPECT_EQ(Texts(Snapshots::Missing(copy, {})).size(), 6u);
}

TEST_F(SnapshotsTest, ACopyIsReadWholeOrNotAtAll)
{
    SaveOn(1, WriteDataFile(StoredOptions(), {TextNote("first"), TextNote("second")}));
    WriteBytes(copies.Path() + "/" + Snapshots::NameOf("2027-01-02"), "not a data file");
    // The contents are a valid data file; only the month and day without a leading zero keep it
    // from being a copy.
    WriteBytes(copies.Path() + "/norvale-2027-1-3.bin", WriteDataFile(StoredOptions(), {}));
    std::string error;
    const std::optional<std::vector<StoredNote>> notes =
        Snapshots::Read(folder, "2027-01-01", error);
    ASSERT_TRUE(notes.has_value()) << error;
    EXPECT_EQ(Texts(*notes), (std::vector<std::string>{"first", "second"}));
    EXPECT_FALSE(Snapshots::Read(folder, "2027-01-02", error).has_value());
    EXPECT_NE(error.find("is damaged"), std::string::npos) << error;
    // No file stands for the first date. The second has one by that name, so it is the form of the
    // date that is turned down. The third would lead out of the folder if it were put into a path
    // unchecked.
    for (const char* date : {"2027-01-03", "2027-1-3", "../norvale", ""})
    {
        error.clear();
        EXPECT_FALSE(Snapshots::Read(folder, date, error).has_value()) << date;
        EXPECT_NE(error.find("there is no snapshot"), std::string::npos) << error;
    }
    const std::vector<Snapshots::Copy> all = Snapshots::ReadAll(folder);
    ASSERT_EQ(all.size(), 1u) << "the damaged one is left out";
    EXPECT_EQ(all[0].date, "2027-01-01");
    EXPECT_EQ(all[0].notes.size(), 2u);
}
} // namespace

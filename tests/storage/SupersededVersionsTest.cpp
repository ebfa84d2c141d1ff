/*
 * Checks the record of note versions that were replaced or deleted, which is kept in a file as
 * digests with a time and who replaced them. Each call of the fixture's Open makes a new object on
 * the same file, standing for a new run of the program, so what one object knows of another's
 * entries has come through the file. The tests move `now` to age entries and also read or change
 * the file directly.
 */
#include "storage/SupersededVersions.h"

#include "TempDir.h"
#include "platform/HeldFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
constexpr const char* recordName = "superseded-versions";

StoredNote Note(const char* text, int x = 10)
{
    StoredNote note;
    note.rect = {x, 20, 200, 100};
    note.text = text;
    return note;
}

class SupersededVersionsTest : public testing::Test
{
protected:
    /// A record as a new run finds it, on the clock `now`.
    std::unique_ptr<SupersededVersions> Open()
    {
        // The clock refers to the fixture's `now`, so a change there is seen by records already
        // open as well.
        auto record = std::make_unique<SupersededVersions>([this] { return now; });
        auto folder = std::make_unique<HeldFolder>();
        std::string error;
        EXPECT_TRUE(folder->Open(dir.Path().utf8_string(), error)) << error;
        record->KeepIn(std::move(folder), recordName);
        return record;
    }

    std::string File() const { return (dir.Path() + "/" + recordName).utf8_string(); }

    std::string Read() const
    {
        std::ifstream in(File(), std::ios::binary);
        std::ostringstream bytes;
        bytes << in.rdbuf();
        return bytes.str();
    }

    TempDir dir;
    std::time_t now = 1'800'000'000;
};

TEST_F(SupersededVersionsTest, AVersionIsKnownAgainInTheNextRunByItsDigestAloneAndByWhoReplacedIt)
{
    const StoredNote typed = Note("a secret word");
    const StoredNote deletedHere = Note("another");
    // The object lives only for this statement; whatever the later ones know of these two notes
    // was written to the file.
    Open()->Record({&typed, &deletedHere}, SupersededVersions::By::Here);
    {
        const auto record = Open();
        const StoredNote other = Note("another");
        // The same version as `deletedHere`, recorded again under another origin. The first entry
        // wins, so it still counts as replaced here below.
        record->Record({&other}, SupersededVersions::By::Elsewhere);
        const StoredNote replaced = Note("replaced there");
        record->Record({&replaced}, SupersededVersions::By::Replaced);
        const StoredNote deleted = Note("deleted there");
        record->Record({&deleted}, SupersededVersions::By::Elsewhere);
    }
    const auto record = Open();
    EXPECT_TRUE(record->Holds(typed));
    // With false as the second argument, versions recorded as Here or Replaced are held, but those
    // known only as Elsewhere are not. "deleted there" shows the difference: held without the
    // argument, not held with it.
    EXPECT_TRUE(record->Holds(typed, false));
    EXPECT_TRUE(record->Holds(deletedHere, false)) << "a version keeps what it was first";
    EXPECT_TRUE(record->Holds(Note("replaced there"), false));
    EXPECT_TRUE(record->Holds(Note("deleted there")));
    EXPECT_FALSE(record->Holds(Note("deleted there"), false));

    // Any stored value makes another version.
    StoredNote recoloured = typed;
    recoloured.noteColour = Rgb{192, 255, 192};
    StoredNote refaced = typed;
    refaced.font.faceName = "DejaVu Sans";
    StoredNote hidden = typed;
    hidden.hiddenAlone = true;
    for (const StoredNote& version : {Note("a secret word", 11), Note("a secret word "),
                                      Note("a secret wore"), recoloured, refaced, hidden})
        EXPECT_FALSE(record->Holds(version)) << version.text;

    EXPECT_EQ(Read().find("secret"), std::string::npos) << "no word of a note is kept";
    struct stat file;
    ASSERT_EQ(stat(File().c_str(), &file), 0);
    // The mask drops the file type bits, leaving the permissions.
    EXPECT_EQ(file.st_mode & 0777, 0600u);
}

TEST_F(SupersededVersionsTest, WeeksOldVersionsAreForgottenAndADamagedOrOverlongRecordIsReadInPart)
{
    const StoredNote old = Note("old");
    const StoredNote recent = Note("recent");
    Open()->Record({&old}, SupersededVersions::By::Here);
    now += SupersededVersions::kept / 2;
    Open()->Record({&recent}, SupersededVersions::By::Here);
    // `old` is now about a minute past the `kept` limit, while `recent` is only a little over half
    // of it old.
    now += SupersededVersions::kept / 2 + 60;
    {
        const auto record = Open();
        EXPECT_FALSE(record->Holds(old));
        EXPECT_TRUE(record->Holds(recent));
    }
    // Nothing was recorded since `old` expired, so opening the record and asking it was enough to
    // drop the line from the file.
    const std::string pruned = Read();
    EXPECT_EQ(std::count(pruned.begin(), pruned.end(), '\n'), 1) << "the record was pruned";

    // Lines that do not read are passed over; of a record far longer than any real one, the
    // newest part is read.
    {
        // Appending puts `recent` at the front, in the oldest part. The stream is closed at the
        // end of this block, so all of it is in the file before the next Open.
        std::ofstream out(File(), std::ios::binary | std::ios::app);
        out << "damaged\n0123 H 5\nffffffffffffffff X 1800000000\n";
        // Each line is 30 bytes: 16 digits, " E ", a ten-digit time and the line end. Together
        // they make 4,500,000 bytes, more than the 4 MiB (4,194,304) checked below, and each has a
        // digest of its own.
        for (int i = 0; i < 150000; ++i)
            out << "00000000" << std::hex << (0x10000000 + i) << std::dec << " E " << now
                << "\n";
    }
    const StoredNote newest = Note("newest");
    Open()->Record({&newest}, SupersededVersions::By::Here);
    const auto record = Open();
    EXPECT_TRUE(record->Holds(newest));
    EXPECT_FALSE(record->Holds(recent)) << "the oldest part of an overlong record is not read";
    EXPECT_LT(Read().size(), std::size_t{4} << 20) << "what was not read is gone";
}

TEST_F(SupersededVersionsTest, ALinkAtTheRecordsNameIsNeitherReadNorWritten)
{
    const std::string elsewhere = (dir.Path() + "/elsewhere").utf8_string();
    { std::ofstream(elsewhere) << "kept as it is\n"; }
    ASSERT_EQ(symlink(elsewhere.c_str(), File().c_str()), 0);
    const StoredNote note = Note("note");
    Open()->Record({&note}, SupersededVersions::By::Here);
    // A new object must be asked here: it can know the note only from a file, and none was written
    // through the link.
    EXPECT_FALSE(Open()->Holds(note));
    std::ifstream in(elsewhere);
    std::string line;
    std::getline(in, line);
    EXPECT_EQ(line, "kept as it is");

    // Without a folder the record lasts as long as the run.
    SupersededVersions forTheRun;
    forTheRun.Record({&note}, SupersededVersions::By::Elsewhere);
    EXPECT_TRUE(forTheRun.Holds(note));
}
} // namespace

/*
 * Checks the store of deleted notes against a real file in a temporary folder. The fixture hands
 * the store an open folder and a clock that reads `now`, so a test ages notes by adding to `now`
 * between calls. Its helpers turn an error from the store into a test failure that shows the error
 * text. The last test does without the fixture, as it needs a store that was given no folder.
 */
#include "storage/DeletedNotes.h"

#include "StoredDataMatchers.h"
#include "StoredFiles.h"
#include "TempDir.h"
#include "platform/HeldFolder.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace
{
constexpr const char* storeName = "deleted-notes";
constexpr std::time_t day = 24 * 60 * 60;

class DeletedNotesTest : public testing::Test
{
protected:
    DeletedNotesTest()
    {
        auto folder = std::make_unique<HeldFolder>();
        std::string error;
        EXPECT_TRUE(folder->Open(dir.Path().utf8_string(), error)) << error;
        store.KeepIn(std::move(folder), storeName);
    }

    std::vector<StoredNote> Listed()
    {
        std::string error;
        const std::optional<std::vector<StoredNote>> notes = store.List(error);
        EXPECT_TRUE(notes.has_value()) << error;
        // EXPECT_TRUE does not stop a test, so after a failed read it goes on with an empty list.
        return notes.value_or(std::vector<StoredNote>());
    }

    void Keep(const std::vector<StoredNote>& notes)
    {
        std::string error;
        EXPECT_TRUE(store.Keep(notes, error)) << error;
    }

    wxString File() const { return dir.Path() + "/" + storeName; }

    TempDir dir;
    std::time_t now = 1767480000;
    // The clock looks at `now` on each call, not once at construction. As the last member, the
    // store is destroyed before `now` and the folder it works in.
    DeletedNotes store{[this] { return now; }};
};

TEST_F(DeletedNotesTest, EachNoteIsKeptWholeWithItsTimeAndListedLastDeletedFirst)
{
    EXPECT_TRUE(Listed().empty()) << "none deleted yet";
    StoredNote coloured = TextNote("first\nwith two lines");
    coloured.noteColour = {255, 192, 203};
    coloured.onTop = true;
    coloured.font = {"Serif", 14, true, false, true, false};
    coloured.rect = {-40, 900, 320, 160};
    Keep({coloured});
    now += 60;
    Keep({TextNote("second"), TextNote("third")});

    const std::vector<StoredNote> listed = Listed();
    // Notes kept in one call share a time, and the later one in the vector is listed first:
    // "third" before "second". The indexes below rely on this order and size, hence ASSERT.
    ASSERT_EQ(Texts(listed),
              (std::vector<std::string>{"third", "second", "first\nwith two lines"}));
    EXPECT_EQ(listed[0].deletedAt, now);
    EXPECT_EQ(listed[2].deletedAt, now - 60);
    EXPECT_EQ(listed[2].noteColour, coloured.noteColour);
    EXPECT_TRUE(listed[2].onTop);
    EXPECT_TRUE(listed[2].font == coloured.font);
    EXPECT_EQ(listed[2].rect, coloured.rect);
    // A data file of its own, the user's alone.
    EXPECT_EQ(ReadDataFile(ReadBytes(File())).notes.size(), 3u);
    EXPECT_EQ(FileMode(File()), 0600);
    EXPECT_EQ(Listing(dir.Path()), std::vector<wxString>{storeName});
}

TEST_F(DeletedNotesTest, TheLastHundredStayAndOlderOnesGoOnlyOnceAMonthHasPassed)
{
    std::vector<StoredNote> many;
    for (int i = 0; i < 150; ++i)
        many.push_back(TextNote("old " + std::to_string(i)));
    Keep(many);
    // The times add up. After 29 days there are 150 + 1 notes, none old enough to go. After 31
    // days the old ones are past the month, and the hundred that stay are two "later" and the 98
    // from "old 52" to "old 149".
    const struct
    {
        std::time_t later;
        std::size_t left;
        const char* oldest;
    } steps[] = {
        {29 * day, 151, "old 0"}, // all within the month
        {2 * day, 100, "old 52"}, // the first 150 are past it: the last 100 stay
    };
    for (const auto& step : steps)
    {
        now += step.later;
        Keep({TextNote("later")});
        const std::vector<StoredNote> listed = Listed();
        EXPECT_EQ(listed.size(), step.left);
        EXPECT_EQ(listed[0].text, "later");
        EXPECT_EQ(listed.back().text, step.oldest);
    }
}

TEST_F(DeletedNotesTest, RemoveTakesOutThatNoteAlone)
{
    Keep({TextNote("same")});
    now += 10;
    Keep({TextNote("same"), TextNote("other")});
    std::vector<StoredNote> listed = Listed();
    std::string error;
    // The list is "other", "same", "same", the earliest last. The two alike differ only in
    // `deletedAt`, so the note handed to Remove has to carry the time it was listed with.
    ASSERT_TRUE(store.Remove(listed[2], error)) << error;
    listed = Listed();
    EXPECT_EQ(Texts(listed), (std::vector<std::string>{"other", "same"}));
    EXPECT_EQ(listed[1].deletedAt, now) << "the later one stays";
    EXPECT_TRUE(store.Remove(TextNote("never kept"), error)) << "nothing to take out";
    EXPECT_EQ(Listed().size(), 2u);
}

TEST_F(DeletedNotesTest, ADamagedStoreIsSetAsideWholeAndANewOneBegun)
{
    const std::string damaged = "1\r\n0\r\nSans,10,0,0,0,0\r\n0,0,0\r\n10,20";
    WriteBytes(File(), damaged);
    std::string error;
    // A damaged store gives an error, not an empty list that would look like "none deleted yet".
    // Keep still succeeds afterwards, and the damaged bytes stay readable under the longer name.
    EXPECT_FALSE(store.List(error).has_value());
    EXPECT_FALSE(error.empty());
    Keep({TextNote("kept")});
    EXPECT_EQ(Texts(Listed()), std::vector<std::string>{"kept"});
    EXPECT_EQ(ReadBytes(File() + ".damaged"), damaged);
}

TEST(DeletedNotes, WithoutAFolderNothingCanBeKept)
{
    DeletedNotes store;
    std::string error;
    EXPECT_FALSE(store.Keep({TextNote("lost?")}, error));
    EXPECT_FALSE(error.empty());
}
} // namespace

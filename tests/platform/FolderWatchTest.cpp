#include "platform/FolderWatch.h"

#include "platform/HeldFolder.h"

#include "StoredFiles.h"
#include "TempDir.h"

#include <glib.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <functional>
#include <string>
#include <unistd.h>
#include <vector>

namespace
{
using Kind = FolderChange::Kind;

/// Runs GLib's main loop until `done` holds or five seconds pass.
bool RunUntil(const std::function<bool()>& done)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!done() && std::chrono::steady_clock::now() < end)
        g_main_context_iteration(nullptr, FALSE);
    return done();
}

class FolderWatchTest : public testing::Test
{
protected:
    void SetUp() override
    {
        std::string error;
        ASSERT_TRUE(folder.Open(path, error)) << error;
        watch = std::make_unique<FolderWatch>(folder.Descriptor(),
                                              [this](const std::vector<FolderChange>& changes)
                                              {
                                                  ++batches;
                                                  told.insert(told.end(), changes.begin(),
                                                              changes.end());
                                              });
        ASSERT_TRUE(watch->IsWatching());
    }

    /// Waits until a file written after everything before it is told: whatever the watch had to
    /// tell of the earlier changes has been told by then.
    bool Settled()
    {
        const std::string marker = "marker-" + std::to_string(++markers);
        WriteBytes(dir.Path() + "/" + marker, "x");
        return RunUntil([&] { return Count(marker, Kind::Written) > 0; });
    }

    /// The name `name` had before it last arrived by a rename; "-" when it never did.
    std::string ArrivedFrom(const std::string& name) const
    {
        std::string from = "-";
        for (const FolderChange& change : told)
            if (change.name == name && change.kind == Kind::Arrived)
                from = change.from;
        return from;
    }

    /// How often `kind` was told of `name`.
    int Count(const std::string& name, Kind kind) const
    {
        int count = 0;
        for (const FolderChange& change : told)
            count += change.name == name && change.kind == kind;
        return count;
    }

    TempDir dir;
    std::string path = dir.Path().utf8_string();
    HeldFolder folder;
    std::unique_ptr<FolderWatch> watch;
    std::vector<FolderChange> told;
    int batches = 0;
    int markers = 0;
};
} // namespace

// What a sync engine does to a file, and what an editor does, each told by the file's name.
TEST_F(FolderWatchTest, TellsOfRenamesIntoPlaceRemovalsAndWritesOnlyOnceTheirWriterIsDone)
{
    // Written in place, with a pause between two parts: done only when the writer closes it.
    const int file = open((path + "/norvale.bin").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ASSERT_GE(file, 0);
    ASSERT_EQ(write(file, "first part", 10), 10);
    ASSERT_TRUE(RunUntil([&] { return Count("norvale.bin", Kind::Writing) > 0; }));
    EXPECT_EQ(Count("norvale.bin", Kind::Created), 1);
    // The pause: a later change in the same folder is told, the file's end is not.
    WriteBytes(dir.Path() + "/other", "x");
    ASSERT_TRUE(RunUntil([&] { return Count("other", Kind::Written) > 0; }));
    EXPECT_EQ(Count("norvale.bin", Kind::Written), 0);
    ASSERT_EQ(write(file, "second part", 11), 11);
    close(file);
    ASSERT_TRUE(RunUntil([&] { return Count("norvale.bin", Kind::Written) > 0; }));
    ASSERT_TRUE(Settled());
    EXPECT_EQ(Count("norvale.bin", Kind::Written), 1) << "told once";

    // A sync engine's way: a temporary file renamed over the data file.
    WriteBytes(dir.Path() + "/.syncthing.norvale.bin.tmp", "theirs");
    ASSERT_EQ(std::rename((path + "/.syncthing.norvale.bin.tmp").c_str(),
                          (path + "/norvale.bin").c_str()),
              0);
    EXPECT_TRUE(RunUntil([&] { return Count("norvale.bin", Kind::Arrived) > 0; }));
    EXPECT_EQ(Count(".syncthing.norvale.bin.tmp", Kind::Gone), 1);
    EXPECT_EQ(ArrivedFrom("norvale.bin"), ".syncthing.norvale.bin.tmp");

    // A swap of two names, as a save makes: each arrives from the other's place.
    WriteBytes(dir.Path() + "/.norvale.bin.save", "ours");
    ASSERT_EQ(renameat2(AT_FDCWD, (path + "/.norvale.bin.save").c_str(), AT_FDCWD,
                        (path + "/norvale.bin").c_str(), RENAME_EXCHANGE),
              0);
    EXPECT_TRUE(RunUntil([&] { return Count("norvale.bin", Kind::Arrived) == 2; }));
    EXPECT_EQ(ArrivedFrom("norvale.bin"), ".norvale.bin.save");
    EXPECT_EQ(ArrivedFrom(".norvale.bin.save"), "norvale.bin");

    // Arrived from outside the folder: from nowhere.
    const TempDir elsewhere;
    WriteBytes(elsewhere.Path() + "/far", "far");
    ASSERT_EQ(std::rename((elsewhere.Path() + "/far").utf8_string().c_str(),
                          (path + "/norvale.bin").c_str()),
              0);
    EXPECT_TRUE(RunUntil([&] { return Count("norvale.bin", Kind::Arrived) == 3; }));
    EXPECT_EQ(ArrivedFrom("norvale.bin"), "");

    ASSERT_EQ(std::remove((path + "/norvale.bin").c_str()), 0);
    EXPECT_TRUE(RunUntil([&] { return Count("norvale.bin", Kind::Gone) > 0; }));
}

TEST_F(FolderWatchTest, AFloodIsToldInAFewBatchesAndTheWatchStaysOnTheFolderItHolds)
{
    for (int i = 0; i < 500; ++i)
        WriteBytes(dir.Path() + "/copy-" + std::to_string(i), "x");
    ASSERT_TRUE(RunUntil([&] { return Count("copy-499", Kind::Written) > 0; }));
    for (int i = 0; i < 500; ++i)
        EXPECT_EQ(Count("copy-" + std::to_string(i), Kind::Written), 1) << i;
    EXPECT_LT(batches, 50) << "a burst is told together, not a call a file";

    // The folder moved away and another put in its place: the watch stays with its own.
    const std::string moved = path + ".moved";
    ASSERT_EQ(std::rename(path.c_str(), moved.c_str()), 0);
    ASSERT_EQ(mkdir(path.c_str(), 0700), 0);
    WriteBytes(dir.Path() + "/in-the-new-one", "x");
    WriteBytes(wxString::FromUTF8(moved) + "/in-the-held-one", "x");
    EXPECT_TRUE(RunUntil([&] { return Count("in-the-held-one", Kind::Written) > 0; }));
    EXPECT_EQ(Count("in-the-new-one", Kind::Written), 0);
    std::remove((moved + "/in-the-held-one").c_str());
    for (int i = 0; i < 500; ++i)
        std::remove((moved + "/copy-" + std::to_string(i)).c_str());
    rmdir(moved.c_str());
}

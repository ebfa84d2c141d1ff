#include "platform/FolderWatch.h"

#include "StoredFiles.h"
#include "TempDir.h"

#include <glib.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <set>
#include <string>

namespace
{
/// Runs GLib's main loop until `names` holds `name` or five seconds pass.
bool WaitForName(const std::multiset<std::string>& names, const std::string& name)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (names.count(name) == 0 && std::chrono::steady_clock::now() < end)
        g_main_context_iteration(nullptr, FALSE);
    return names.count(name) > 0;
}
} // namespace

// What a sync engine does to a file, and what an editor does: each is told by the file's name,
// and a file written in several blocks is told once.
TEST(FolderWatch, TellsOfWritesRenamesIntoPlaceAndRemovals)
{
    TempDir folder;
    const std::string path = folder.Path().utf8_string();
    std::multiset<std::string> names;
    FolderWatch watch(path, [&](const std::string& name) { names.insert(name); });
    ASSERT_TRUE(watch.IsWatching());

    WriteBytes(path + "/norvale.bin", std::string(200000, 'x'));
    EXPECT_TRUE(WaitForName(names, "norvale.bin"));
    EXPECT_EQ(names.count("norvale.bin"), 1u) << "one write, told once";

    // A sync engine's way: a temporary file renamed over the data file.
    names.clear();
    WriteBytes(path + "/.syncthing.norvale.bin.tmp", "theirs");
    ASSERT_EQ(std::rename((path + "/.syncthing.norvale.bin.tmp").c_str(),
                          (path + "/norvale.bin").c_str()),
              0);
    EXPECT_TRUE(WaitForName(names, "norvale.bin"));

    names.clear();
    ASSERT_EQ(std::remove((path + "/norvale.bin").c_str()), 0);
    EXPECT_TRUE(WaitForName(names, "norvale.bin"));
}

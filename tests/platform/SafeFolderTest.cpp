#include "platform/SafeFolder.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace
{
namespace fs = std::filesystem;

// A folder of the test's own under the system's temporary folder, which has the sticky bit.
class SafeFolderTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        std::string pattern = (fs::temp_directory_path() / "safe-folder-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        root = pattern;
    }
    void TearDown() override { fs::remove_all(root); }

    /// Makes `path` under the root with the mode given, its parents with 0755.
    std::string Folder(const std::string& path, mode_t mode) const
    {
        const std::string full = root + "/" + path;
        fs::create_directories(full);
        chmod(full.c_str(), mode);
        return full;
    }

    std::string root;
};
} // namespace

TEST_F(SafeFolderTest, OnlyFoldersThatOthersCanNeitherWriteNorSwapAreSafe)
{
    const struct
    {
        const char* name;
        mode_t share; ///< the folder above the program's
        mode_t program;
        const char* reason; ///< part of the reason, or empty when the path is safe
    } cases[] = {
        {"closed path", 0755, 0755, ""},
        {"a shared folder above with the sticky bit", 01777, 0700, ""},
        {"a shared folder above without the sticky bit", 0777, 0755, "/share above it"},
        {"a folder above the group may write", 0775, 0755, "/share above it"},
        {"the folder itself open to the group", 0755, 0775, "its folder"},
        {"the folder itself shared with the sticky bit", 0755, 01777, "its folder"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        const std::string program = Folder("share/program", c.program);
        Folder("share", c.share);
        const std::string why = WhyOthersMayChange(program);
        if (*c.reason == '\0')
            EXPECT_EQ(why, "");
        else
            EXPECT_NE(why.find(c.reason), std::string::npos) << why;
        // A link to the folder is judged by where it leads.
        const std::string link = root + "/link";
        fs::remove(link);
        fs::create_directory_symlink(program, link);
        EXPECT_EQ(WhyOthersMayChange(link), why);
    }
}

TEST_F(SafeFolderTest, AFolderThatIsNotThereIsNotSafe)
{
    EXPECT_NE(WhyOthersMayChange(root + "/missing"), "");
}

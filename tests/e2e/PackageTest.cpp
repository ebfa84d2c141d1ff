// The program as the Debian package installs it. Run by scripts/check-package.sh with
// NORVALE_PACKAGED_BINARY naming the norvale unpacked from the package, not by ctest.

#include "E2eTest.h"

#include <cstdlib>
#include <filesystem>

namespace
{
using namespace std::chrono_literals;

class PackageTest : public E2eTest
{
};

TEST_F(PackageTest, UnpackedProgramShowsANoteAndEndsWithExit)
{
    const char* packaged = std::getenv("NORVALE_PACKAGED_BINARY");
    ASSERT_TRUE(packaged != nullptr && *packaged != '\0')
        << "NORVALE_PACKAGED_BINARY must name the norvale unpacked from the package";
    NorvaleOptions options;
    options.executable = packaged;
    NorvaleProcess& norvale = StartNorvaleInTray(options);
    // The stripped program from the package runs, not the one of the build folder.
    EXPECT_EQ(std::filesystem::read_symlink("/proc/" + std::to_string(norvale.Pid()) + "/exe"),
              std::filesystem::canonical(packaged));

    TrayOf(norvale).DoubleClick();
    ASSERT_EQ(desktop.WaitForNotes(norvale.Pid(), 1).size(), 1u);
    TrayOf(norvale).Choose(TrayMenuItem::Exit);
    EXPECT_EQ(norvale.WaitForExit(10s), ExitedWith(0)) << norvale.Stderr();

    // An installed program keeps its notes per user, and Exit saved the new one there.
    const std::optional<DataFileContent> data = dataFile.Parse();
    ASSERT_TRUE(data.has_value());
    EXPECT_EQ(data->notes.size(), 1u);
}
} // namespace

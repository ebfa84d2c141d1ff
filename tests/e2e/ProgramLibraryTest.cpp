/*
 * Checks how the norvale command and norvale-program.so divide the work. One test reads the
 * loader's trace of a command sent to a running instance, one runs the program over a preloaded
 * allocator, and one runs a copy of the command alone in a folder. The first two need an instance
 * in the tray before they act.
 */
#include "E2eTest.h"

#include <filesystem>

namespace
{
/// The norvale command, and the library holding Norvale itself that it loads to start one.
using ProgramLibraryTest = E2eTest;

TEST_F(ProgramLibraryTest, ACommandForTheRunningNorvaleLoadsNeitherWxNorGtk)
{
    session.StartSessionBus();
    NorvaleProcess& norvale = StartNorvaleInTray();
    const std::vector<std::string> takesCalls = {"gdbus",
                                                 "call",
                                                 "--session",
                                                 "--dest",
                                                 "app.norvale.Norvale",
                                                 "--object-path",
                                                 "/app/norvale/Norvale",
                                                 "--method",
                                                 "app.norvale.Norvale.ListNotes"};
    // The tray icon alone does not show that calls are answered, so this retries until one is; a
    // command sent sooner might find no Norvale and load the library to start one.
    ASSERT_TRUE(WaitUntil([&] { return session.Run(takesCalls).Succeeded(); })) << norvale.Stderr();

    // The dynamic loader names each library it loads.
    const CommandResult sent =
        session.Run({"env", "LD_DEBUG=files", NORVALE_BINARY, "--new-note", "sent"});
    EXPECT_TRUE(sent.Succeeded()) << sent.err;
    // Proves that the trace was written: with an empty one, the absence checks below would pass
    // for nothing.
    EXPECT_NE(sent.err.find("libgio-2.0"), std::string::npos) << sent.err;
    for (const char* toolkit : {"libwx_", "libgtk-3", "libgdk-3", "norvale-program.so"})
        EXPECT_EQ(sent.err.find(toolkit), std::string::npos) << toolkit << " loaded:\n" << sent.err;
    // Counted by the first process's pid, so the command handed its note over.
    EXPECT_EQ(desktop.WaitForNotes(norvale.Pid(), 1).size(), 1u);
}

TEST_F(ProgramLibraryTest, NorvaleRunsWithAnotherAllocatorInPlaceOfTheCLibrarys)
{
    // Memory of one allocator freed by the other ends the program at once.
    NorvaleOptions options;
    options.extraEnv["LD_PRELOAD"] = NORVALE_E2E_ARENA_ALLOCATOR;
    NorvaleProcess& norvale = StartNorvaleInTray(options);
    const WindowInfo note = NewNoteFromTray(norvale);
    TypeIntoNote(note, "typed");
    EXPECT_TRUE(WaitUntil(
        [&]
        {
            const std::optional<DataFileContent> data = dataFile.Parse();
            return data && data->notes.size() == 1 && data->notes[0].text == "typed";
        }))
        << norvale.Stderr();
    EXPECT_TRUE(norvale.IsRunning()) << norvale.Stderr();
}

TEST_F(ProgramLibraryTest, ACopyWithoutTheLibrarySaysWhatItLacks)
{
    const std::string command = session.Home() + "/norvale";
    // Copies the one file only, so no library lies beside it.
    std::filesystem::copy_file(NORVALE_BINARY, command);
    const CommandResult started = session.Run({command});
    EXPECT_EQ(started.exit.code, 1);
    EXPECT_NE(started.err.find("cannot load Norvale's own library norvale-program.so, which "
                               "belongs beside the norvale program"),
              std::string::npos)
        << started.err;
    // What needs no Norvale still works.
    const CommandResult version = session.Run({command, "--version"});
    EXPECT_TRUE(version.Succeeded()) << version.err;
    // Searching back from position 0 matches only at the start: "Norvale 1" gives 0, "The Norvale
    // 1" gives npos.
    EXPECT_EQ(version.out.rfind("Norvale ", 0), 0u) << version.out;
}
} // namespace

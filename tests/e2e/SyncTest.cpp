#include "E2eTest.h"
#include "SyncthingPeer.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <stdexcept>

namespace
{
using namespace std::chrono_literals;
// Where the screens of both machines are kept after a run, to be looked at.
const char* const shotsDir = "/tmp/e2e-sync-shots";
namespace fs = std::filesystem;

/// The top-left corners of `windows`, sorted.
std::vector<std::string> Geometries(const std::vector<WindowInfo>& windows)
{
    std::vector<std::string> geometries;
    for (const WindowInfo& window : windows)
        geometries.push_back(std::to_string(window.x) + "," + std::to_string(window.y));
    std::sort(geometries.begin(), geometries.end());
    return geometries;
}

class SyncTest : public E2eTest
{
protected:
    std::string DataDir() const { return fs::path(dataFile.Path()).parent_path().string(); }

    /// Puts `bytes` in place of the data file as a sync engine does: written beside it under a
    /// name of its own, then renamed over it.
    void ReplaceAsASyncEngine(const std::string& bytes) const
    {
        const std::string temp = DataDir() + "/.syncthing.norvale.bin.tmp";
        std::ofstream(temp, std::ios::binary) << bytes;
        ASSERT_EQ(std::rename(temp.c_str(), dataFile.Path().c_str()), 0);
    }
};
} // namespace

TEST_F(SyncTest, ANoteChangedElsewhereFollowsWhileEveryChangeOfBothSidesIsKept)
{
    const NoteRecord alpha = PlainNote("100,100,250,150", "alpha");
    const NoteRecord beta = PlainNote("450,100,250,150", "beta");
    const NoteRecord delta = PlainNote("800,100,250,150", "delta");
    dataFile.Write(FormatDataFile(PlainData({alpha, beta, delta})));
    NorvaleProcess& norvale = StartNorvaleInTray();
    const std::vector<WindowInfo> notes = desktop.WaitForNotes(norvale.Pid(), 3);
    ASSERT_EQ(notes.size(), 3u);
    const auto alphaWindow = std::find_if(notes.begin(), notes.end(),
                                          [](const WindowInfo& note) { return note.x < 200; });
    ASSERT_NE(alphaWindow, notes.end());
    FocusNoteText(*alphaWindow);
    desktop.PressKeys({"ctrl+End"});
    desktop.TypeText(" mine");

    // The other machine changed alpha too and beta alone, deleted delta and added gamma.
    NoteRecord theirAlpha = alpha;
    theirAlpha.text = "alpha theirs";
    NoteRecord theirBeta = beta;
    theirBeta.geometry = "450,400,250,150";
    theirBeta.text = "beta from afar";
    const NoteRecord gamma = PlainNote("800,400,250,150", "gamma");
    const auto changed = std::chrono::steady_clock::now();
    ReplaceAsASyncEngine(FormatDataFile(PlainData({theirAlpha, theirBeta, gamma})));

    // Both versions of alpha, theirs of beta, gamma; saved at once for the other machines.
    const std::vector<std::string> merged = {"alpha mine", "alpha theirs", "beta from afar",
                                             "gamma"};
    EXPECT_TRUE(WaitUntil([&] { return SortedTexts(dataFile.Parse()) == merged; }, 10s))
        << dataFile.Read().value_or("no file");
    std::printf("[ SHOWN    ] the merged notes were saved %lld ms after the change\n",
                static_cast<long long>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                           std::chrono::steady_clock::now() - changed)
                                           .count()));
    Settle(norvale);
    const std::vector<WindowInfo> shown = desktop.NoteWindows(norvale.Pid());
    const std::vector<std::string> places = Geometries(shown);
    ASSERT_EQ(places.size(), 4u);
    for (const std::string place : {"100,100", "450,400", "800,400"})
        EXPECT_EQ(std::count(places.begin(), places.end(), place), 1) << place;
    // Theirs of alpha stands beside ours, covering none of it.
    for (const WindowInfo& note : shown)
    {
        if (note.x == 100 && note.y == 100)
            continue;
        EXPECT_TRUE(note.x >= 350 || note.x + note.width <= 100 || note.y >= 250 ||
                    note.y + note.height <= 100)
            << note.x << "," << note.y;
    }

    // The keyboard stayed in alpha: typing goes on there, its text untouched by the merge.
    desktop.TypeText(" more");
    desktop.Click(5, 5);
    EXPECT_TRUE(WaitUntil(
        [&]
        {
            const std::vector<std::string> texts = SortedTexts(dataFile.Parse());
            return std::count(texts.begin(), texts.end(), "alpha mine more") == 1;
        }))
        << dataFile.Read().value_or("no file");
    EXPECT_EQ(SortedTexts(dataFile.Parse()), (std::vector<std::string>{"alpha mine more", "alpha theirs",
                                                                 "beta from afar", "gamma"}));
}

TEST_F(SyncTest, AFileThatCannotBeReadIsKeptAndAConflictCopyIsMergedIn)
{
    const NoteRecord alpha = PlainNote("100,100,250,150", "alpha");
    dataFile.Write(FormatDataFile(PlainData({alpha})));
    NorvaleProcess& norvale = StartNorvaleInTray();
    ASSERT_EQ(desktop.WaitForNotes(norvale.Pid(), 1).size(), 1u);

    // Half a file, written in place by a tool that does not rename.
    const std::string whole = FormatDataFile(PlainData({alpha, PlainNote("1,2,3,4", "cut")}));
    const std::string half = whole.substr(0, whole.size() - 6);
    dataFile.Write(half);
    EXPECT_TRUE(WaitUntil([&] { return FilesNamed(DataDir(), "norvale.bin.unreadable-").size() == 1; }))
        << norvale.Stderr();
    const std::vector<std::string> kept = FilesNamed(DataDir(), "norvale.bin.unreadable-");
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(DataFile(kept[0]).Read(), half);
    // The user is told in a box, and on standard error before it.
    std::vector<WindowInfo> boxes;
    ASSERT_TRUE(WaitUntil([&] { return !(boxes = desktop.DialogWindows(norvale.Pid())).empty(); }))
        << norvale.Stderr();
    EXPECT_NE(norvale.Stderr().find("kept as " + kept[0]), std::string::npos) << norvale.Stderr();
    ASSERT_TRUE(desktop.Activate(boxes[0].id));
    desktop.PressKeys({"Return"});
    ASSERT_TRUE(WaitUntil([&] { return desktop.IsGone(boxes[0].id); }));
    Settle(norvale);
    EXPECT_EQ(desktop.NoteWindows(norvale.Pid()).size(), 1u) << "no note of the half file came";
    EXPECT_EQ(dataFile.Read(), half) << "nothing was saved over it yet";

    // Syncthing kept the other machine's version as a conflict copy, made a while ago: that
    // machine's Norvale did not take it in.
    const std::string copy = DataDir() + "/norvale.sync-conflict-20261217-101500-ABCDEF7.bin";
    DataFile(copy).Write(
        FormatDataFile(PlainData({alpha, PlainNote("450,100,250,150", "from the other one")})));
    fs::last_write_time(copy, fs::file_time_type::clock::now() - std::chrono::minutes(10));
    EXPECT_TRUE(WaitUntil([&] { return !fs::exists(copy); })) << norvale.Stderr();
    EXPECT_EQ(SortedTexts(dataFile.Parse()), (std::vector<std::string>{"alpha", "from the other one"}));
    EXPECT_EQ(desktop.WaitForNotes(norvale.Pid(), 2).size(), 2u);
    EXPECT_EQ(DataFile(kept[0]).Read(), half) << "the unreadable copy stays";
}

namespace
{
/// Two machines, each with its own screen, home, Syncthing and Norvale, whose Syncthings keep
/// their folders equal over the loopback interface. Each Norvale's data folder is a link into
/// its machine's synced folder, as the README tells users to make it.
class TwoMachinesTest : public E2eTest
{
protected:
    void SetUp() override
    {
        E2eTest::SetUp();
        other.StartDisplay();
        other.StartWindowManager();
        other.StartTrayHost();
    }

    void TearDown() override
    {
        if (HasFailure())
        {
            other.KeepFiles();
            std::cerr << "The other machine's files are kept in " << other.Root() << "\n";
        }
        E2eTest::TearDown();
    }

    /// Types `text` at the end of the note's text on `on`, then clicks the bare desktop, which
    /// leaves the note and saves it.
    static void TypeAndLeave(const Desktop& on, const WindowInfo& note, const std::string& text)
    {
        FocusNoteText(note, on);
        on.PressKeys({"ctrl+End"});
        on.TypeText(text);
        on.Click(5, 5);
    }

    /// The note of `notes` whose top-left corner is at `x`.
    static WindowInfo At(const std::vector<WindowInfo>& notes, int x)
    {
        const auto found = std::find_if(notes.begin(), notes.end(),
                                        [x](const WindowInfo& note) { return note.x == x; });
        if (found == notes.end())
            throw std::runtime_error("no note at x = " + std::to_string(x));
        return *found;
    }

    /// Both machines' Syncthings in step on the notes `x` at (100,100) and `y` at (450,100),
    /// each machine's data folder linked into its synced folder as the README has users link
    /// it, and both Norvales showing the notes. Both Syncthings share the folder with `more`
    /// too, which need not run.
    void StartBoth(const std::vector<const SyncthingPeer*>& more = {})
    {
        first.emplace(session, "first");
        second.emplace(other, "second");
        const DataFile firstFile(first->Folder() + "/norvale.bin");
        firstFile.Write(FormatDataFile(
            PlainData({PlainNote("100,100,250,150", "x"), PlainNote("450,100,250,150", "y")})));
        std::vector<const SyncthingPeer*> firstsOthers = {&*second};
        std::vector<const SyncthingPeer*> secondsOthers = {&*first};
        firstsOthers.insert(firstsOthers.end(), more.begin(), more.end());
        secondsOthers.insert(secondsOthers.end(), more.begin(), more.end());
        first->Start(firstsOthers);
        second->Start(secondsOthers);
        ASSERT_TRUE(first->WaitForConnection(1, 60s));
        ASSERT_TRUE(WaitUntil(
            [&] { return DataFile(second->Folder() + "/norvale.bin").Read() == firstFile.Read(); },
            30s));
        for (const auto& [machine, peer] : {std::pair{&session, &*first}, {&other, &*second}})
        {
            fs::create_directories(machine->DataHome() + "/BrightfoldNorvale");
            fs::create_directory_symlink(peer->Folder(),
                                         machine->DataHome() + "/BrightfoldNorvale/15");
        }
        one = &StartNorvaleInTray();
        two.emplace(other);
        onOne = desktop.WaitForNotes(one->Pid(), 2);
        onTwo = otherDesktop.WaitForNotes(two->Pid(), 2);
        ASSERT_EQ(onOne.size(), 2u);
        ASSERT_EQ(onTwo.size(), 2u);
    }

    XSession other;
    Desktop otherDesktop{other};
    std::optional<SyncthingPeer> first;
    std::optional<SyncthingPeer> second;
    NorvaleProcess* one = nullptr;
    std::optional<NorvaleProcess> two;
    std::vector<WindowInfo> onOne;
    std::vector<WindowInfo> onTwo;
};

/// Whether `file` holds every one of `texts`.
bool HoldsAll(const DataFile& file, const std::vector<std::string>& texts)
{
    const std::vector<std::string> held = SortedTexts(file.Parse());
    return std::all_of(texts.begin(), texts.end(),
                       [&](const std::string& text)
                       { return std::find(held.begin(), held.end(), text) != held.end(); });
}

using Peers = std::vector<const SyncthingPeer*>;

std::string Told(const Peers& peers)
{
    std::string told;
    for (const SyncthingPeer* peer : peers)
    {
        told += "notes:";
        for (const std::string& text : SortedTexts(DataFile(peer->Folder() + "/norvale.bin").Parse()))
            told += " [" + text + "]";
        told += "\nconflict copies: " +
                std::to_string(FilesNamed(peer->Folder(), "norvale.sync-conflict-").size()) +
                "\nin step: " + (peer->InStep() ? "yes" : "no") + "\nerrors: " + peer->Errors() +
                "\n";
    }
    return told;
}
} // namespace

namespace
{
/// Waits until every machine's data file holds the same notes (with `expected`, those), no
/// conflict copy is left, and every engine is in step with nothing to show as an error; returns
/// the notes' texts then, sorted.
std::optional<std::vector<std::string>> SameOnAll(const Peers& peers,
                                                  std::vector<std::string> expected = {})
{
    std::sort(expected.begin(), expected.end());
    std::vector<std::string> texts;
    const bool same = WaitUntil(
        [&]
        {
            texts = SortedTexts(DataFile(peers[0]->Folder() + "/norvale.bin").Parse());
            return (expected.empty() || texts == expected) &&
                   std::all_of(peers.begin(), peers.end(), [&](const SyncthingPeer* peer)
                               {
                                   return SortedTexts(
                                              DataFile(peer->Folder() + "/norvale.bin").Parse()) ==
                                              texts &&
                                          FilesNamed(peer->Folder(), "norvale.sync-conflict-")
                                              .empty() &&
                                          peer->InStep() && peer->Errors().empty();
                               });
        },
        120s, std::chrono::milliseconds(250));
    return same ? std::optional(texts) : std::nullopt;
}

/// The texts of `texts` that start with `start`.
std::vector<std::string> Starting(const std::vector<std::string>& texts, const std::string& start)
{
    std::vector<std::string> found;
    std::copy_if(texts.begin(), texts.end(), std::back_inserter(found),
                 [&](const std::string& text) { return text.rfind(start, 0) == 0; });
    return found;
}

/// Whether one of `texts` holds `word`.
bool AnyHolds(const std::vector<std::string>& texts, const std::string& word)
{
    return std::any_of(texts.begin(), texts.end(), [&](const std::string& text)
                       { return text.find(word) != std::string::npos; });
}
} // namespace

TEST_F(TwoMachinesTest, ANoteTypedOnOneShowsOnTheOtherAndChangesMadeApartAllSurvive)
{
    ASSERT_NO_FATAL_FAILURE(StartBoth());
    const DataFile firstFile(first->Folder() + "/norvale.bin");
    const DataFile secondFile(second->Folder() + "/norvale.bin");

    // Typed on the first machine, the note changes on the second.
    TypeAndLeave(desktop, At(onOne, 100), " one");
    ASSERT_TRUE(WaitUntil([&] { return HoldsAll(firstFile, {"x one"}); }));
    const auto saved = std::chrono::steady_clock::now();
    ASSERT_TRUE(WaitUntil([&] { return HoldsAll(secondFile, {"x one"}); }, 30s));
    Tray(otherDesktop, two->Pid()).OpenAndCloseMenu();
    std::printf("[ SHOWN    ] on the other machine %lld ms after the save\n",
                static_cast<long long>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                           std::chrono::steady_clock::now() - saved)
                                           .count()));
    FocusNoteText(At(onTwo, 100), otherDesktop);
    otherDesktop.PressKeys({"ctrl+a", "ctrl+c"});
    EXPECT_TRUE(WaitUntil([&] { return otherDesktop.ClipboardText() == "x one"; }, 5s))
        << otherDesktop.ClipboardText().value_or("nothing copied");
    otherDesktop.Click(5, 5);

    // Apart, both machines change the same note, and the second another one too.
    first->SetPaused(*second, true);
    TypeAndLeave(desktop, At(onOne, 100), " again");
    TypeAndLeave(otherDesktop, At(onTwo, 100), " two");
    TypeAndLeave(otherDesktop, At(onTwo, 450), " two");
    ASSERT_TRUE(WaitUntil([&] { return HoldsAll(firstFile, {"x one again"}); }));
    ASSERT_TRUE(WaitUntil([&] { return HoldsAll(secondFile, {"x one two", "y two"}); }));
    first->SetPaused(*second, false);

    // Together again: every version of every note is on both machines, on screen and on disk,
    // and the engine's conflict copies are gone into the notes.
    const std::vector<std::string> every = {"x one again", "x one two", "y two"};
    const auto settled = [&](const DataFile& file, const SyncthingPeer& peer)
    {
        return HoldsAll(file, every) && FilesNamed(peer.Folder(), "norvale.sync-conflict-").empty() &&
               FilesNamed(peer.Folder(), "norvale (").empty();
    };
    EXPECT_TRUE(
        WaitUntil([&] { return settled(firstFile, *first) && settled(secondFile, *second); }, 60s))
        << "first: " << firstFile.Read().value_or("none")
        << "\nsecond: " << secondFile.Read().value_or("none");
    Settle(*one);
    Tray(otherDesktop, two->Pid()).OpenAndCloseMenu();
    otherDesktop.SyncWithWindowManager();
    EXPECT_EQ(desktop.NoteWindows(one->Pid()).size(), firstFile.Parse()->notes.size());
    EXPECT_EQ(otherDesktop.NoteWindows(two->Pid()).size(), secondFile.Parse()->notes.size());

    // Exactly those: the note changed on the second machine alone does not come back in its
    // old version beside the new, and neither engine has an error to show.
    EXPECT_TRUE(SameOnAll({&*first, &*second}, every)) << Told({&*first, &*second});
}


TEST_F(TwoMachinesTest, BothTypingIntoOneNoteAtOnceEndAsAtMostTwoVersionsOnBoth)
{
    ASSERT_NO_FATAL_FAILURE(StartBoth());

    // Each machine types into the same note, within the engine's delay of the other, again and
    // again, while the other's versions arrive.
    std::vector<std::string> words;
    for (int round = 1; round <= 3; ++round)
    {
        const std::string a = " A" + std::to_string(round);
        const std::string b = " B" + std::to_string(round);
        TypeAndLeave(desktop, At(desktop.NoteWindows(one->Pid()), 100), a);
        TypeAndLeave(otherDesktop, At(otherDesktop.NoteWindows(two->Pid()), 100), b);
        words.insert(words.end(), {a, b});
    }
    const std::optional<std::vector<std::string>> texts = SameOnAll({&*first, &*second});
    ASSERT_TRUE(texts) << Told({&*first, &*second});
    const std::vector<std::string> versions = Starting(*texts, "x");
    EXPECT_LE(versions.size(), 2u) << Told({&*first, &*second});
    for (const std::string& word : words)
        EXPECT_TRUE(AnyHolds(versions, word)) << word << " is lost\n" << Told({&*first, &*second});
    EXPECT_EQ(Starting(*texts, "y"), std::vector<std::string>{"y"});
    EXPECT_EQ(std::adjacent_find(texts->begin(), texts->end()), texts->end())
        << "two notes alike\n" << Told({&*first, &*second});
    Settle(*one);
    EXPECT_EQ(desktop.NoteWindows(one->Pid()).size(), texts->size());
    // Both screens, to be looked at side by side.
    fs::create_directories(shotsDir);
    desktop.Screenshot(std::string(shotsDir) + "/both-typing-first.png");
    otherDesktop.Screenshot(std::string(shotsDir) + "/both-typing-second.png");
}

TEST_F(TwoMachinesTest, ANoteDeletedOnOneWhileTypedIntoOnTheOtherStaysOnceWithAllItsText)
{
    ASSERT_NO_FATAL_FAILURE(StartBoth());

    // The second machine types into the note word by word, each word saved as it pauses,
    // while the first deletes it.
    const DataFile secondFile(second->Folder() + "/norvale.bin");
    FocusNoteText(At(onTwo, 100), otherDesktop);
    otherDesktop.PressKeys({"ctrl+End"});
    FocusNoteText(At(onOne, 100), desktop);
    desktop.PressKeys({"alt+F4"});
    std::vector<WindowInfo> dialogs;
    ASSERT_TRUE(WaitUntil([&] { return !(dialogs = desktop.DialogWindows(one->Pid())).empty(); }));
    ASSERT_TRUE(desktop.Activate(dialogs[0].id));
    desktop.PressKeys({"Return"});
    std::string typed = "x";
    for (const char* word : {" w1", " w2", " w3", " w4"})
    {
        otherDesktop.TypeText(word);
        typed += word;
        ASSERT_TRUE(WaitUntil([&] { return HoldsAll(secondFile, {typed}); }, 30s))
            << Told({&*first, &*second});
    }
    otherDesktop.Click(5, 5);

    const std::optional<std::vector<std::string>> texts = SameOnAll({&*first, &*second});
    ASSERT_TRUE(texts) << Told({&*first, &*second});
    EXPECT_EQ(*texts, (std::vector<std::string>{"x w1 w2 w3 w4", "y"})) << Told({&*first, &*second});
}

TEST_F(TwoMachinesTest, AThirdMachineWithANoteOfItsOwnJoinsWithoutDuplicatingOrLosingAny)
{
    XSession third;
    third.StartDisplay();
    third.StartWindowManager();
    third.StartTrayHost();
    const Desktop thirdDesktop(third);
    SyncthingPeer thirds(third, "third");
    ASSERT_NO_FATAL_FAILURE(StartBoth({&thirds}));

    // On the third machine, where Norvale never ran, the user sets the folder up as the README
    // says, and makes a note before the engine has brought any.
    const CommandResult setUp = third.Run(
        {"sh", "-c",
         "mkdir -p \"$HOME/Sync\" \"$XDG_DATA_HOME/BrightfoldNorvale\" && "
         "rm -rf \"$XDG_DATA_HOME/BrightfoldNorvale/15\" && "
         "ln -s \"$HOME/Sync\" \"$XDG_DATA_HOME/BrightfoldNorvale/15\""});
    ASSERT_TRUE(setUp.Succeeded()) << setUp.err;
    NorvaleProcess three(third);
    const Tray thirdTray(thirdDesktop, three.Pid());
    ASSERT_TRUE(thirdTray.WaitForIcon()) << three.Stderr();
    thirdTray.DoubleClick();
    const std::vector<WindowInfo> made = thirdDesktop.WaitForNotes(three.Pid(), 1);
    ASSERT_EQ(made.size(), 1u);
    thirdDesktop.TypeText("made there");
    thirdDesktop.Click(5, 5);
    ASSERT_TRUE(WaitUntil([&] { return HoldsAll(DataFile(thirds.Folder() + "/norvale.bin"),
                                                {"made there"}); }));

    thirds.Start({&*first, &*second});
    const std::vector<std::string> all = {"made there", "x", "y"};
    EXPECT_TRUE(SameOnAll({&*first, &*second, &thirds}, all))
        << Told({&*first, &*second, &thirds});
    EXPECT_EQ(thirdDesktop.WaitForNotes(three.Pid(), 3).size(), 3u);
    EXPECT_EQ(desktop.WaitForNotes(one->Pid(), 3).size(), 3u);
    if (HasFailure())
    {
        third.KeepFiles();
        std::cerr << "The third machine's files are kept in " << third.Root() << "\n";
    }
}

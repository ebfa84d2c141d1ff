#include "app/NotesFile.h"
#include "GuiTest.h"
#include "app/MainApp.h"
#include "app/ToolkitValues.h"
#include "note/Note.h"
#include "note/NoteTextCtrl.h"
#include "note/Titlebar.h"
#include "platform/XdgPaths.h"
#include "storage/DataFile.h"
#include "storage/ConflictCopies.h"
#include "storage/DataFileStore.h"
#include "storage/ValueCodecs.h"

#include "StoredFiles.h"
#include "WarningLog.h"

#include <gtest/gtest.h>
#include <wx/display.h>
#include <wx/filename.h>
#include <wx/log.h>
#include <wx/utils.h>

#include <algorithm>
#include <csignal>
#include <sys/resource.h>

namespace
{
class NotesFileTest : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_FALSE(wxFileExists(DataHome::BesideTestProgram()))
            << "a norvale.bin beside the test program would take the place of every test file";
        app.hideAll = false;
        app.defaultFont = wxFont(10, wxFONTFAMILY_SWISS, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_NORMAL,
                                 false, wxEmptyString);
        app.defaultTextColour = wxColour(0, 0, 0);
        previousLog = wxLog::SetActiveTarget(&log);
    }

    void TearDown() override
    {
        DestroyNotes();
        wxLog::SetActiveTarget(previousLog);
    }

    /// Ends the notes as an exit does, so that a later LoadNotes starts like a new run.
    void DestroyNotes()
    {
        app.store->Abandon();
        for (Note* note : app.notes)
            note->Destroy();
        app.notes.clear();
        Flush();
    }

    /// A note of `text` at (`x`, 100), in a font that reads back as it was written.
    static StoredNote StoredAt(const char* text, int x)
    {
        StoredNote stored;
        // At 220 wide, notes placed at 50, 350 and 650 stay clear of each other: the first ends at
        // 270, the second at 570.
        stored.rect = {x, 100, 220, 120};
        stored.font = DescribeFont(wxFont(wxFontInfo(10).FaceName("DejaVu Sans")));
        stored.text = text;
        return stored;
    }

    MainApp& app = wxGetApp();
    DataHome data;
    WarningLog log;
    wxLog* previousLog = nullptr;
};

TEST_F(NotesFileTest, TheWorkedExampleLoadsIntoANoteAndSavesToTheSameBytes)
{
    data.PlaceUserFile(workedExample);
    wxGetApp().File().LoadNotes();
    EXPECT_EQ(app.store->DataFilePath(), data.UserFile());
    EXPECT_FALSE(app.hideAll);
    EXPECT_EQ(app.defaultFont.GetFaceName(), "Arial");
    EXPECT_EQ(app.defaultFont.GetPointSize(), 10);
    EXPECT_EQ(app.defaultTextColour, wxColour(0, 0, 0));

    ASSERT_EQ(app.notes.size(), 1u);
    Note* note = app.notes[0];
    EXPECT_TRUE(note->IsShown());
    Flush();
    EXPECT_EQ(ReadBytes(data.UserFile()), workedExample) << "loading alone must not save";
    EXPECT_FALSE(wxFileExists(data.UserFile() + ".bak")) << "loading alone must not save";
    // The note's own record: wx's cached position can read (0,0) while the window manager
    // frames the window on a busy machine.
    EXPECT_EQ(note->GetPlace(), wxPoint(120, 80));
    EXPECT_EQ(note->GetSize(), wxSize(200, 100));
    EXPECT_EQ(note->GetNoteColour(), wxColour(255, 255, 192));
    EXPECT_EQ(note->GetTitleColour(), wxColour(230, 230, 167));
    EXPECT_FALSE(note->GetOnTop());
    EXPECT_TRUE(note->GetWordWrap());
    const wxFontData fontData = note->GetFontData();
    EXPECT_EQ(fontData.GetInitialFont().GetFaceName(), "Arial");
    EXPECT_EQ(fontData.GetInitialFont().GetPointSize(), 10);
    EXPECT_EQ(fontData.GetColour(), wxColour(0, 0, 0));
    EXPECT_EQ(note->GetText(), "Hello\nworld");

    wxGetApp().File().SaveNotes();
    EXPECT_EQ(ReadBytes(data.UserFile()), workedExample);
}

TEST_F(NotesFileTest, EveryNoteReadsBackIdenticalAfterRestarts)
{
    const std::string text = "Gr\xC3\xBC\xC3\x9F"
                             "e \xF0\x9F\x99\x82\nsecond line\n\n";
    const std::string bytes = "1\r\n0\r\nCourier New,12,1,1,0,0\r\n10,20,30\r\n" +
                              Record("40,50,300,150", "0,128,255\r\n1,2,3", "1\r\n0",
                                     "Arial,14,1,0,1,1\r\n200,0,0", text) +
                              Record("400,60,90,60", "255,255,192\r\n230,230,167", "0\r\n1",
                                     "Serif,9,0,1,0,0\r\n0,0,0", "") +
                              Record("500,300,250,120", "255,192,255\r\n230,167,230", "1\r\n1",
                                     "Mono,20,0,0,0,0\r\n1,1,1", "third");
    data.PlaceUserFile(bytes);
    for (int run = 0; run < 3; ++run)
    {
        wxGetApp().File().LoadNotes();
        ASSERT_EQ(app.notes.size(), 3u) << "run " << run;
        EXPECT_EQ(app.notes[0]->GetText(), text);
        EXPECT_TRUE(app.notes[0]->GetOnTop());
        EXPECT_FALSE(app.notes[0]->GetWordWrap());
        EXPECT_TRUE(app.notes[0]->GetFontData().GetInitialFont().GetStrikethrough());
        EXPECT_EQ(app.notes[1]->GetText(), "");
        EXPECT_EQ(app.notes[2]->GetText(), "third");
        wxGetApp().File().SaveNotes();
        EXPECT_EQ(ReadBytes(data.UserFile()), bytes) << "run " << run;
        DestroyNotes();
    }
}

TEST_F(NotesFileTest, HideAllKeepsEveryNoteHiddenAndSavesThemAll)
{
    const std::string bytes = "1\r\n1\r\nSans,10,0,0,0,0\r\n0,0,0\r\n" +
                              Record("10,10,200,100", "255,255,192\r\n230,230,167", "0\r\n1",
                                     "Sans,10,0,0,0,0\r\n0,0,0", "one") +
                              Record("20,20,200,100", "255,255,192\r\n230,230,167", "0\r\n1",
                                     "Sans,10,0,0,0,0\r\n0,0,0", "two");
    data.PlaceUserFile(bytes);
    wxGetApp().File().LoadNotes();
    Flush();
    EXPECT_TRUE(app.hideAll);
    ASSERT_EQ(app.notes.size(), 2u);
    for (const Note* note : app.notes)
        EXPECT_FALSE(note->IsShown());
    wxGetApp().File().SaveNotes();
    EXPECT_EQ(ReadBytes(data.UserFile()), bytes);
}

TEST_F(NotesFileTest, AnEmptyFileOrADamagedOneKeepsWhatCanBeRead)
{
    data.PlaceUserFile("");
    wxGetApp().File().LoadNotes();
    EXPECT_TRUE(app.notes.empty());
    EXPECT_EQ(app.defaultTextColour, wxColour(0, 0, 0));
    EXPECT_EQ(app.defaultFont.GetPointSize(), 10);
    DestroyNotes();

    // A good note, then one whose values no window can take, then a record cut short.
    const std::string good = Record("10,10,200,100", "255,255,192\r\n230,230,167", "0\r\n1",
                                    "Sans,10,0,0,0,0\r\n0,0,0", "kept");
    const std::string extreme =
        Record("2147483647,-2147483648,2147483647,2147483647", "999,-999,0\r\n0,0,0", "7\r\n-7",
               "Sans,2147483647,1,1,1,1\r\n0,0,0", "extreme");
    data.PlaceUserFile("1\r\n0\r\nSans,10,0,0,0,0\r\n0,0,0\r\n" + good + extreme +
                       "10,10,200,100\r\n255,255,192\r\n");
    wxGetApp().File().LoadNotes();
    Flush();
    ASSERT_EQ(app.notes.size(), 2u);
    EXPECT_EQ(app.notes[0]->GetText(), "kept");
    EXPECT_EQ(app.notes[1]->GetText(), "extreme");
    EXPECT_EQ(app.notes[1]->GetFontData().GetInitialFont().GetPointSize(), 1000);
    // Far off the screen and bigger than it: it comes up filling the screen's work area.
    EXPECT_EQ(app.notes[1]->GetRect(), wxDisplay(0u).GetClientArea());

    // Sizes below what the corner grip allows come up at that smallest size.
    DestroyNotes();
    data.PlaceUserFile("1\r\n0\r\nSans,10,0,0,0,0\r\n0,0,0\r\n" +
                       Record("10,10,0,-5", "255,255,192\r\n230,230,167", "0\r\n1",
                              "Sans,10,0,0,0,0\r\n0,0,0", "small"));
    wxGetApp().File().LoadNotes();
    Flush();
    ASSERT_EQ(app.notes.size(), 1u);
    EXPECT_EQ(app.notes[0]->GetSize(), wxSize(80, 45));
}

TEST_F(NotesFileTest, AFailedSaveLeavesThePreviousFileAndWarnsOnceUntilASaveSucceeds)
{
    data.PlaceUserFile(workedExample);
    wxGetApp().File().LoadNotes();
    ASSERT_EQ(app.notes.size(), 1u);
    wxGetApp().File().SaveNotes();
    const std::string before = ReadBytes(data.UserFile());
    ASSERT_EQ(before, workedExample);

    // A file-size limit stops the write half-way, as a full disk would.
    struct rlimit original;
    getrlimit(RLIMIT_FSIZE, &original);
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    auto limitFileSize = [&original](rlim_t size)
    {
        struct rlimit limit = original;
        limit.rlim_cur = size;
        setrlimit(RLIMIT_FSIZE, &limit);
    };
    // Many short lines: GTK lays out one long unbroken line slowly.
    auto lines = [](const char* line, int count)
    {
        std::string text;
        for (int i = 0; i < count; ++i)
            text += line;
        return text;
    };
    const std::string bigText = lines("the first big text\n", 500);
    app.notes[0]->SetText(bigText);

    testing::internal::CaptureStderr();
    limitFileSize(4096);
    wxGetApp().File().SaveNotes();
    wxGetApp().File().SaveNotes();
    setrlimit(RLIMIT_FSIZE, &original);
    const std::string firstErrors = testing::internal::GetCapturedStderr();
    EXPECT_EQ(ReadBytes(data.UserFile()), before);
    EXPECT_EQ(Listing(data.UserDir()),
              (std::vector<wxString>{"norvale.bin", "norvale.bin.bak"}));
    ASSERT_EQ(log.warnings.size(), 1u);
    // The message names the data file, not the temporary file the save was writing.
    EXPECT_TRUE(log.warnings[0].Contains(data.UserFile() + " (")) << log.warnings[0];
    EXPECT_TRUE(log.warnings[0].Contains("File too large")) << log.warnings[0];
    EXPECT_FALSE(log.warnings[0].Contains("/.norvale.bin.")) << log.warnings[0];
    EXPECT_EQ(std::count(firstErrors.begin(), firstErrors.end(), '\n'), 1) << firstErrors;
    EXPECT_EQ(firstErrors.rfind("norvale: ", 0), 0u) << firstErrors;

    wxGetApp().File().SaveNotes();
    EXPECT_NE(
        ReadBytes(data.UserFile()).find(std::to_string(bigText.size()) + "\r\n" + bigText + "\r\n"),
        std::string::npos);
    EXPECT_EQ(log.warnings.size(), 1u);

    // After a success, the next failure is reported again.
    app.notes[0]->SetText(lines("the second big text\n", 500));
    testing::internal::CaptureStderr();
    limitFileSize(4096);
    wxGetApp().File().SaveNotes();
    setrlimit(RLIMIT_FSIZE, &original);
    testing::internal::GetCapturedStderr();
    std::signal(SIGXFSZ, oldHandler);
    EXPECT_EQ(log.warnings.size(), 2u);
    EXPECT_NE(ReadBytes(data.UserFile()).find(bigText), std::string::npos);
}

TEST_F(NotesFileTest, AnEnormousNoteShowsItsFirstMegabyteAndTheWholeFileIsKept)
{
    std::string big;
    while (big.size() <= largestNoteText)
        big += std::string(99, 'x') + "\n";
    const std::string bytes = "1\r\n0\r\nSans,10,0,0,0,0\r\n0,0,0\r\n" +
                              Record("10,10,200,100", "255,255,192\r\n230,230,167", "0\r\n1",
                                     "Sans,10,0,0,0,0\r\n0,0,0", big) +
                              Record("20,20,200,100", "255,255,192\r\n230,230,167", "0\r\n1",
                                     "Sans,10,0,0,0,0\r\n0,0,0", "small");
    data.PlaceUserFile(bytes);
    testing::internal::CaptureStderr();
    wxGetApp().File().LoadNotes();
    const std::string errors = testing::internal::GetCapturedStderr();

    ASSERT_EQ(app.notes.size(), 2u) << "no note is dropped";
    EXPECT_TRUE(app.notes[0]->GetText() == big.substr(0, largestNoteText));
    EXPECT_EQ(app.notes[1]->GetText(), "small");
    const std::vector<wxString> files = Listing(data.UserDir());
    const auto whole =
        std::find_if(files.begin(), files.end(),
                     [](const wxString& name) { return name.StartsWith("norvale.bin.whole-"); });
    ASSERT_NE(whole, files.end());
    const wxString wholePath = data.UserDir() + "/" + *whole;
    EXPECT_TRUE(ReadBytes(wholePath) == bytes);
    ASSERT_EQ(log.warnings.size(), 1u);
    EXPECT_TRUE(log.warnings[0].Contains(wholePath)) << log.warnings[0];
    EXPECT_NE(errors.find(wholePath.utf8_string()), std::string::npos) << errors;

    // Saves write what the notes hold; the kept file stays whole.
    wxGetApp().File().SaveNotes();
    EXPECT_FALSE(ReadBytes(data.UserFile()) == bytes);
    EXPECT_TRUE(ReadBytes(wholePath) == bytes);
}

} // namespace

TEST_F(NotesFileTest, AChangeMadeElsewhereComesInPlaceAndLeavesWhatItDoesNotTouch)
{
    StoredOptions options;
    options.defaultFont = DescribeFont(app.defaultFont);
    data.PlaceUserFile(WriteDataFile(
        options, {StoredAt("first", 50), StoredAt("second", 350), StoredAt("third", 650)}));
    wxGetApp().File().LoadNotes();
    ASSERT_EQ(app.notes.size(), 3u);
    const std::vector<Note*> before = app.notes;
    NoteTextCtrl* secondText = before[1]->textCtrl;
    secondText->SetInsertionPointEnd();
    secondText->InsertPastedText(" line");
    ASSERT_TRUE(wxGetApp().File().SaveNotes());
    secondText->SetSelection(1, 4);

    // Elsewhere the first note moved, the second turned green, the third went and a fourth came.
    StoredNote first = StoredAt("first", 80);
    StoredNote second = StoredAt("second line", 350);
    second.noteColour = Rgb{192, 255, 192};
    second.titleColour = Rgb{173, 230, 173};
    const wxString temp = data.UserDir() + "/.incoming";
    WriteBytes(temp, WriteDataFile(options, {first, second, StoredAt("fourth", 650)}));
    ASSERT_TRUE(wxRenameFile(temp, data.UserFile()));
    EXPECT_FALSE(wxGetApp().File().FollowNotesFile())
        << "the notes are the file's: nothing to save back";
    Flush();

    ASSERT_EQ(app.notes.size(), 3u);
    EXPECT_EQ(app.notes[0], before[0]);
    EXPECT_EQ(app.notes[1], before[1]);
    EXPECT_EQ(before[0]->GetPlace(), wxPoint(80, 100));
    EXPECT_EQ(before[1]->GetNoteColour(), wxColour(192, 255, 192));
    EXPECT_EQ(before[1]->textCtrl, secondText);
    EXPECT_EQ(secondText->GetValue(), "second line");
    long from = 0;
    long to = 0;
    secondText->GetSelection(&from, &to);
    EXPECT_EQ(wxString::Format("%ld-%ld", from, to), "1-4") << "the text was not touched";
    EXPECT_TRUE(secondText->CanUndo());
    EXPECT_EQ(app.notes[2]->GetText(), "fourth");
    EXPECT_TRUE(app.notes[2]->IsShown());
    EXPECT_EQ(ReadDataFile(ReadBytes(data.UserFile())).notes.size(), 3u);

    // The global options follow too.
    options.hideAll = true;
    WriteBytes(temp, WriteDataFile(options, {first, second, StoredAt("fourth", 650)}));
    ASSERT_TRUE(wxRenameFile(temp, data.UserFile()));
    EXPECT_FALSE(wxGetApp().File().FollowNotesFile());
    EXPECT_TRUE(app.hideAll);
    EXPECT_TRUE(std::none_of(app.notes.begin(), app.notes.end(),
                             [](const Note* shown) { return shown->IsShown(); }));
}

TEST_F(NotesFileTest, AVersionThatComesWhileASaveIsWrittenIsMergedInAndSavedAgain)
{
    StoredOptions options;
    options.defaultFont = DescribeFont(app.defaultFont);
    data.PlaceUserFile(WriteDataFile(options, {StoredAt("first", 50)}));
    wxGetApp().File().LoadNotes();
    ASSERT_EQ(app.notes.size(), 1u);
    app.notes[0]->textCtrl->SetInsertionPointEnd();
    app.notes[0]->textCtrl->InsertPastedText(" typed here");

    // Another machine's version lands in the moment between the save's merge and its swap.
    bool arrived = false;
    app.store->beforeSwap = [&]
    {
        if (arrived)
            return;
        arrived = true;
        const wxString temp = data.UserDir() + "/.incoming";
        WriteBytes(temp,
                   WriteDataFile(options, {StoredAt("first", 50), StoredAt("from afar", 400)}));
        ASSERT_TRUE(wxRenameFile(temp, data.UserFile()));
    };
    ASSERT_TRUE(wxGetApp().File().SaveNotes());
    app.store->beforeSwap = nullptr;
    ASSERT_TRUE(arrived);

    std::vector<std::string> shown;
    for (const Note* each : app.notes)
        shown.emplace_back(each->GetText());
    EXPECT_EQ(shown, (std::vector<std::string>{"first typed here", "from afar"}));
    std::vector<std::string> saved;
    for (const StoredNote& each : ReadDataFile(ReadBytes(data.UserFile())).notes)
        saved.push_back(each.text);
    EXPECT_EQ(saved, shown);
    EXPECT_FALSE(wxGetApp().File().FollowNotesFile()) << "the file holds every note";
}

TEST_F(NotesFileTest, ConflictCopiesOfOneChangeAddItOnceWhereverTheFirstWasPlaced)
{
    StoredOptions options;
    options.defaultFont = DescribeFont(app.defaultFont);
    const StoredNote kept = StoredAt("kept", 50);
    StoredNote changed = StoredAt("changed there", 400);
    data.PlaceUserFile(WriteDataFile(options, {kept, changed}));
    wxGetApp().File().LoadNotes();
    ASSERT_EQ(app.notes.size(), 2u);

    // The engine makes a copy of the same change in two batches; the first one's note is placed
    // beside the note it is another version of.
    changed.noteColour = Rgb{192, 255, 192};
    ConflictCopies copies(app.store->Folder(), app.store->Name());
    for (const char* name : {"norvale.sync-conflict-20270103-100000-AAAAAAA.bin",
                             "norvale.sync-conflict-20270103-100001-BBBBBBB.bin"})
    {
        WriteBytes(data.UserDir() + "/" + name, WriteDataFile(options, {kept, changed}));
        wxGetApp().File().TakeConflictCopies(copies, {name}, [](const ConflictCopy&)
                                             { return NotesFile::CopyStanding{false, true}; });
    }
    std::vector<std::string> texts;
    for (const Note* each : app.notes)
        texts.emplace_back(each->GetText());
    EXPECT_EQ(texts, (std::vector<std::string>{"kept", "changed there", "changed there"}));
}

namespace
{
/// The other machine and the sync engine between the two, as this machine sees them: versions
/// of the data file put in its place, this run's own version moved aside as a conflict copy,
/// and the other machine's copies arriving.
class TwoMachinesReplay : public NotesFileTest
{
protected:
    /// A new run on `notes`, on a machine that has seen no version of them replaced.
    void Start(const std::vector<StoredNote>& notes)
    {
        DestroyNotes();
        wxRemoveFile(data.Path() + "/state/norvale/superseded-versions");
        options.defaultFont = DescribeFont(app.defaultFont);
        data.PlaceUserFile(WriteDataFile(options, notes));
        app.File().LoadNotes();
        copies = std::make_unique<ConflictCopies>(app.store->Folder(), app.store->Name());
    }

    /// The user types `text` at the end of the note saying `into`, and it is saved.
    void Type(const std::string& into, const char* text)
    {
        const auto note = std::find_if(app.notes.begin(), app.notes.end(), [&](const Note* each)
                                       { return each->GetText() == into; });
        ASSERT_NE(note, app.notes.end()) << into;
        (*note)->textCtrl->SetInsertionPointEnd();
        (*note)->textCtrl->InsertPastedText(text);
        ASSERT_TRUE(app.File().SaveNotes());
    }

    /// The user deletes the note saying `text`, and it is saved.
    void Delete(const std::string& text)
    {
        const auto note = std::find_if(app.notes.begin(), app.notes.end(), [&](const Note* each)
                                       { return each->GetText() == text; });
        ASSERT_NE(note, app.notes.end()) << text;
        app.RemoveNote(*note);
        ASSERT_TRUE(app.File().SaveNotes());
    }

    /// The engine puts the other machine's version in place; with `ours` as the conflict copy
    /// `copy`, this run's own version moved aside first.
    void Deliver(const std::vector<StoredNote>& notes, const char* copy = nullptr)
    {
        if (copy)
        {
            ASSERT_TRUE(wxRenameFile(data.UserFile(), data.UserDir() + "/" + copy));
            app.File().VersionMovedAside();
        }
        const wxString temp = data.UserDir() + "/.syncthing.norvale.bin.tmp";
        WriteBytes(temp, WriteDataFile(options, notes));
        ASSERT_TRUE(wxRenameFile(temp, data.UserFile()));
        if (app.File().FollowNotesFile())
        {
            ASSERT_TRUE(app.File().SaveNotes());
        }
        if (copy)
            TakeCopy(copy, true, false);
    }

    /// A conflict copy of the other machine's version arrives.
    void Arrives(const char* copy, const std::vector<StoredNote>& notes)
    {
        WriteBytes(data.UserDir() + "/" + copy, WriteDataFile(options, notes));
    }

    /// Returns whether the copy stays.
    bool TakeCopy(const char* copy, bool own, bool waited)
    {
        app.File().TakeConflictCopies(*copies, {copy}, [&](const ConflictCopy&)
                                      { return NotesFile::CopyStanding{own, waited}; });
        return wxFileExists(data.UserDir() + "/" + copy);
    }

    std::vector<std::string> Shown() const
    {
        std::vector<std::string> texts;
        for (const Note* note : app.notes)
            texts.emplace_back(note->GetText());
        std::sort(texts.begin(), texts.end());
        return texts;
    }

    std::vector<std::string> Saved() const
    {
        std::vector<std::string> texts;
        for (const StoredNote& note : ReadDataFile(ReadBytes(data.UserFile())).notes)
            texts.push_back(note.text);
        std::sort(texts.begin(), texts.end());
        return texts;
    }

    /// The other machine's notes: `texts` at the places of `Start`.
    static std::vector<StoredNote> There(const std::vector<std::pair<const char*, int>>& texts)
    {
        std::vector<StoredNote> notes;
        for (const auto& [text, x] : texts)
            notes.push_back(StoredAt(text, x));
        return notes;
    }

    StoredOptions options;
    std::unique_ptr<ConflictCopies> copies;
};

constexpr const char* ourCopy = "norvale.sync-conflict-20270103-100000-AAAAAAA.bin";
constexpr const char* theirCopy = "norvale.sync-conflict-20270103-100001-BBBBBBB.bin";
constexpr const char* oldCopy = "norvale.sync-conflict-20270103-095959-BBBBBBB.bin";

TEST_F(TwoMachinesReplay, BothTypingIntoOneNoteEndsAsTwoVersionsWhoeverWinsTheConflict)
{
    for (const bool oursWins : {false, true})
    {
        SCOPED_TRACE(oursWins ? "our version won" : "theirs won");
        Start(There({{"note", 50}, {"other", 400}}));
        Type("note", " A-live");
        if (!oursWins)
        {
            // The engine moves our version aside and puts theirs in its place.
            Deliver(There({{"note B-live", 50}, {"other", 400}}), ourCopy);
            EXPECT_FALSE(wxFileExists(data.UserDir() + "/" + ourCopy)) << "it held nothing new";
        }
        else
        {
            // Theirs arrives as a copy; their machine takes it in itself and saves after ours.
            Arrives(theirCopy, There({{"note B-live", 50}, {"other", 400}}));
            EXPECT_TRUE(TakeCopy(theirCopy, false, false)) << "a young copy waits";
            EXPECT_EQ(Shown(), (std::vector<std::string>{"note A-live", "other"}));
            Deliver(There({{"note A-live", 50}, {"other", 400}, {"note B-live", 50}}));
            EXPECT_FALSE(TakeCopy(theirCopy, false, true)) << "its notes are here now";
        }
        EXPECT_EQ(Shown(), (std::vector<std::string>{"note A-live", "note B-live", "other"}));
        // The version that came is marked as one, and the two stand together in the list.
        std::vector<std::string> marked;
        for (const Note* note : app.notes)
            if (note->titlebar->HasVersionMark())
                marked.emplace_back(note->GetText());
        EXPECT_EQ(marked, std::vector<std::string>{"note B-live"});
        EXPECT_EQ(app.notes[0]->GetText().substr(0, 4), app.notes[1]->GetText().substr(0, 4));

        // Both go on typing; each side's further saves come after the other's.
        Type("note A-live", " more");
        EXPECT_TRUE(std::none_of(app.notes.begin(), app.notes.end(), [](const Note* note)
                                 { return note->titlebar->HasVersionMark(); }))
            << "the user took one of them up";
        Deliver(There({{"note A-live more", 50}, {"other", 400}, {"note B-live more", 50}}));
        // Copies of every earlier round arrive late: none of their versions stands again.
        Arrives(oldCopy, There({{"note", 50}, {"other", 400}}));
        EXPECT_FALSE(TakeCopy(oldCopy, false, true));
        Arrives(theirCopy, There({{"note A-live", 50}, {"note B-live", 50}, {"other", 400}}));
        EXPECT_FALSE(TakeCopy(theirCopy, false, true));
        const std::vector<std::string> settled = {"note A-live more", "note B-live more", "other"};
        EXPECT_EQ(Shown(), settled);
        EXPECT_EQ(Saved(), settled);
    }
}

TEST_F(TwoMachinesReplay, ANoteDeletedHereWhileTypedIntoThereComesBackOnceWithItsLatestText)
{
    for (const bool oursWins : {false, true})
    {
        SCOPED_TRACE(oursWins ? "our version won" : "theirs won");
        Start(There({{"note", 50}, {"other", 400}}));
        Delete("note");
        if (!oursWins)
        {
            Deliver(There({{"note w1", 50}, {"other", 400}}), ourCopy);
        }
        else
        {
            Arrives(theirCopy, There({{"note w1", 50}, {"other", 400}}));
            EXPECT_TRUE(TakeCopy(theirCopy, false, false));
            Deliver(There({{"other", 400}, {"note w1", 50}}));
            EXPECT_FALSE(TakeCopy(theirCopy, false, true));
        }
        Deliver(There({{"other", 400}, {"note w1 w2", 50}}));
        Deliver(There({{"other", 400}, {"note w1 w2 w3", 50}}));
        for (const auto& stale : {There({{"note", 50}, {"other", 400}}),
                                  There({{"note w1", 50}, {"other", 400}}),
                                  There({{"note w1 w2", 50}, {"other", 400}})})
        {
            Arrives(oldCopy, stale);
            EXPECT_FALSE(TakeCopy(oldCopy, false, true));
        }
        EXPECT_EQ(Shown(), (std::vector<std::string>{"note w1 w2 w3", "other"}));
        EXPECT_EQ(Saved(), Shown());
    }
}

TEST_F(TwoMachinesReplay, ALinkResumedAfterChangesOnBothSidesBringsNoOldVersionBack)
{
    // Apart, each machine changed a note of its own: ours the first, theirs the second.
    Start(There({{"a", 50}, {"b", 300}, {"c", 550}, {"d", 800}, {"e", 1050}}));
    Type("a", " here");
    Deliver(There({{"a", 50}, {"b there", 300}, {"c", 550}, {"d", 800}, {"e", 1050}}), ourCopy);
    const std::vector<std::string> both = {"a here", "b there", "c", "d", "e"};
    EXPECT_EQ(Shown(), both);
    EXPECT_EQ(Saved(), both);
    // The copy their engine made of their own version comes too.
    Arrives(theirCopy, There({{"a", 50}, {"b there", 300}, {"c", 550}, {"d", 800}, {"e", 1050}}));
    EXPECT_FALSE(TakeCopy(theirCopy, false, true));
    EXPECT_EQ(Shown(), both);
}
} // namespace

TEST_F(TwoMachinesReplay, AMachineJoiningWithNotesOfItsOwnTakesNoneOfOursAway)
{
    // A new machine made a note before the engine brought it ours, and its version won.
    Start(There({{"x", 50}, {"y", 400}}));
    Deliver(There({{"made there", 700}}), ourCopy);
    const std::vector<std::string> all = {"made there", "x", "y"};
    EXPECT_EQ(Shown(), all);
    EXPECT_EQ(Saved(), all);

    // A third machine that has only the note made there puts its version in place of ours:
    // the merge takes the notes it lacks for deleted there, and our own copy brings back
    // those that the user did not delete here.
    Deliver(There({{"x", 50}, {"y", 400}, {"made there", 700}}));
    Delete("y");
    Deliver(There({{"made there", 700}, {"z", 900}}), ourCopy);
    EXPECT_EQ(Shown(), (std::vector<std::string>{"made there", "x", "z"}));
    EXPECT_EQ(Saved(), Shown());
}

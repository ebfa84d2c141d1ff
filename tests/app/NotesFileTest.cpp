#include "app/NotesFile.h"
#include "GuiTest.h"
#include "app/MainApp.h"
#include "note/Note.h"
#include "platform/XdgPaths.h"
#include "storage/DataFile.h"
#include "storage/NoteStorage.h"

#include "WarningLog.h"

#include <gtest/gtest.h>
#include <linux/capability.h>
#include <sys/syscall.h>
#include <wx/dir.h>
#include <wx/display.h>
#include <wx/filename.h>
#include <wx/log.h>
#include <wx/utils.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
const std::string workedExample = "1\r\n0\r\nArial,10,0,0,0,0\r\n0,0,0\r\n"
                                  "120,80,200,100\r\n255,255,192\r\n230,230,167\r\n0\r\n1\r\n"
                                  "Arial,10,0,0,0,0\r\n0,0,0\r\n11\r\nHello\nworld\r\n";

std::string ReadBytes(const wxString& path)
{
    std::ifstream in(path.utf8_string(), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteBytes(const wxString& path, const std::string& bytes)
{
    std::ofstream out(path.utf8_string(), std::ios::binary | std::ios::trunc);
    out << bytes;
}

int Mode(const wxString& path)
{
    struct stat info;
    if (stat(path.utf8_string().c_str(), &info) != 0)
        return -1;
    return static_cast<int>(info.st_mode & 07777);
}

std::vector<wxString> Listing(const wxString& dir)
{
    std::vector<wxString> names;
    wxDir listing(dir);
    wxString name;
    for (bool more = listing.GetFirst(&name, wxEmptyString, wxDIR_FILES | wxDIR_HIDDEN); more;
         more = listing.GetNext(&name))
        names.push_back(name);
    std::sort(names.begin(), names.end());
    return names;
}

/// A record in the data file's form, for files the tests write by hand.
std::string Record(const std::string& rect, const std::string& colours, const std::string& flags,
                   const std::string& font, const std::string& text)
{
    return rect + "\r\n" + colours + "\r\n" + flags + "\r\n" + font + "\r\n" +
           std::to_string(text.size()) + "\r\n" + text + "\r\n";
}

/// While it lives, the process may read only what file permissions let it, also as root: the
/// capabilities that let root read any file are lowered, and raised again at the end.
class WithoutReadOverride
{
public:
    WithoutReadOverride()
    {
        syscall(SYS_capget, &header, saved);
        __user_cap_data_struct lowered[2] = {saved[0], saved[1]};
        lowered[0].effective &= ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH));
        syscall(SYS_capset, &header, lowered);
    }
    ~WithoutReadOverride() { syscall(SYS_capset, &header, saved); }
    WithoutReadOverride(const WithoutReadOverride&) = delete;
    WithoutReadOverride& operator=(const WithoutReadOverride&) = delete;

private:
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct saved[2]{};
};

class NotesFileTest : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_FALSE(wxFileExists(ProgramFile()))
            << "a norvale.bin beside the test program would take the place of every test file";
        wxSetEnv("XDG_DATA_HOME", home.Path());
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
        dataFilePath.clear();
        for (Note* note : app.notes)
            note->Destroy();
        app.notes.clear();
        Flush();
    }

    static wxString ProgramFile()
    {
        return wxFileName(ExecutablePath()).GetPath() + "/norvale.bin";
    }
    wxString UserDir() const { return home.Path() + "/BrightfoldNorvale/15"; }
    wxString UserFile() const { return UserDir() + "/norvale.bin"; }

    void PlaceUserFile(const std::string& bytes)
    {
        ASSERT_TRUE(MakeDirs(UserDir(), 0700));
        WriteBytes(UserFile(), bytes);
    }

    MainApp& app = wxGetApp();
    TempDir home;
    WarningLog log;
    wxLog* previousLog = nullptr;
};

TEST_F(NotesFileTest, TheWorkedExampleLoadsIntoANoteAndSavesToTheSameBytes)
{
    PlaceUserFile(workedExample);
    LoadNotes();
    EXPECT_EQ(dataFilePath, UserFile());
    EXPECT_FALSE(app.hideAll);
    EXPECT_EQ(app.defaultFont.GetFaceName(), "Arial");
    EXPECT_EQ(app.defaultFont.GetPointSize(), 10);
    EXPECT_EQ(app.defaultTextColour, wxColour(0, 0, 0));

    ASSERT_EQ(app.notes.size(), 1u);
    Note* note = app.notes[0];
    EXPECT_TRUE(note->IsShown());
    Flush();
    EXPECT_EQ(ReadBytes(UserFile()), workedExample) << "loading alone must not save";
    EXPECT_FALSE(wxFileExists(UserFile() + ".bak")) << "loading alone must not save";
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

    SaveNotes();
    EXPECT_EQ(ReadBytes(UserFile()), workedExample);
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
    PlaceUserFile(bytes);
    for (int run = 0; run < 3; ++run)
    {
        LoadNotes();
        ASSERT_EQ(app.notes.size(), 3u) << "run " << run;
        EXPECT_EQ(app.notes[0]->GetText(), wxString::FromUTF8(text.c_str()));
        EXPECT_TRUE(app.notes[0]->GetOnTop());
        EXPECT_FALSE(app.notes[0]->GetWordWrap());
        EXPECT_TRUE(app.notes[0]->GetFontData().GetInitialFont().GetStrikethrough());
        EXPECT_EQ(app.notes[1]->GetText(), "");
        EXPECT_EQ(app.notes[2]->GetText(), "third");
        SaveNotes();
        EXPECT_EQ(ReadBytes(UserFile()), bytes) << "run " << run;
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
    PlaceUserFile(bytes);
    LoadNotes();
    Flush();
    EXPECT_TRUE(app.hideAll);
    ASSERT_EQ(app.notes.size(), 2u);
    for (const Note* note : app.notes)
        EXPECT_FALSE(note->IsShown());
    SaveNotes();
    EXPECT_EQ(ReadBytes(UserFile()), bytes);
}

TEST_F(NotesFileTest, AnEmptyFileOrADamagedOneKeepsWhatCanBeRead)
{
    PlaceUserFile("");
    LoadNotes();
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
    PlaceUserFile("1\r\n0\r\nSans,10,0,0,0,0\r\n0,0,0\r\n" + good + extreme +
                  "10,10,200,100\r\n255,255,192\r\n");
    LoadNotes();
    Flush();
    ASSERT_EQ(app.notes.size(), 2u);
    EXPECT_EQ(app.notes[0]->GetText(), "kept");
    EXPECT_EQ(app.notes[1]->GetText(), "extreme");
    EXPECT_EQ(app.notes[1]->GetFontData().GetInitialFont().GetPointSize(), 1000);
    // Far off the screen and bigger than it: it comes up filling the screen's work area.
    EXPECT_EQ(app.notes[1]->GetRect(), wxDisplay(0u).GetClientArea());

    // Sizes below what the corner grip allows come up at that smallest size.
    DestroyNotes();
    PlaceUserFile("1\r\n0\r\nSans,10,0,0,0,0\r\n0,0,0\r\n" +
                  Record("10,10,0,-5", "255,255,192\r\n230,230,167", "0\r\n1",
                         "Sans,10,0,0,0,0\r\n0,0,0", "small"));
    LoadNotes();
    Flush();
    ASSERT_EQ(app.notes.size(), 1u);
    EXPECT_EQ(app.notes[0]->GetSize(), wxSize(80, 45));
}

TEST_F(NotesFileTest, TheFirstStartMakesAPrivateDirectoryAndTheFirstSaveAPrivateFile)
{
    LoadNotes();
    EXPECT_EQ(dataFilePath, UserFile());
    EXPECT_TRUE(app.notes.empty());
    EXPECT_TRUE(wxDirExists(UserDir()));
    EXPECT_EQ(Mode(UserDir()), 0700);
    EXPECT_EQ(Mode(home.Path() + "/BrightfoldNorvale"), 0700);
    EXPECT_FALSE(wxFileExists(UserFile()));

    app.defaultFont = wxFont(wxFontInfo(11).FaceName("Mono"));
    SaveNotes();
    EXPECT_EQ(ReadBytes(UserFile()), "1\r\n0\r\nMono,11,0,0,0,0\r\n0,0,0\r\n");
    EXPECT_EQ(Mode(UserFile()), 0600);
    EXPECT_EQ(Listing(UserDir()), (std::vector<wxString>{"norvale.bin", "norvale.bin.lock"}));
}

TEST_F(NotesFileTest, AFileBesideTheProgramWinsAndIsRecreatedThere)
{
    struct Remover
    {
        ~Remover() { wxRemoveFile(ProgramFile()); }
    } remover;
    WriteBytes(ProgramFile(), workedExample);
    LoadNotes();
    EXPECT_EQ(dataFilePath, ProgramFile());
    ASSERT_EQ(app.notes.size(), 1u);
    EXPECT_FALSE(wxDirExists(home.Path() + "/BrightfoldNorvale"));

    app.notes[0]->SetText("moved on");
    ASSERT_TRUE(wxRemoveFile(ProgramFile()));
    SaveNotes();
    EXPECT_NE(ReadBytes(ProgramFile()).find("moved on"), std::string::npos);
    EXPECT_FALSE(wxDirExists(home.Path() + "/BrightfoldNorvale"));
    EXPECT_TRUE(log.warnings.empty());
}

TEST_F(NotesFileTest, TheFirstSaveOfARunKeepsTheFileAsItStoodAsABackup)
{
    const std::string started = workedExample;
    PlaceUserFile(started);
    chmod(UserFile().utf8_string().c_str(), 0644);
    LoadNotes();
    EXPECT_EQ(app.notes.size(), 1u);
    app.NewNote();
    SaveNotes();
    EXPECT_EQ(ReadBytes(UserFile() + ".bak"), started);
    EXPECT_EQ(Mode(UserFile() + ".bak"), 0644) << "the backup is the file as it stood";
    EXPECT_EQ(Mode(UserFile()), 0600);
    const std::string firstSave = ReadBytes(UserFile());
    EXPECT_NE(firstSave, started);

    // Later saves of the same run leave the backup alone.
    app.notes[0]->SetText("changed");
    SaveNotes();
    EXPECT_EQ(ReadBytes(UserFile() + ".bak"), started);

    // The next run keeps the file its start found: one generation.
    const std::string secondRunStart = ReadBytes(UserFile());
    DestroyNotes();
    LoadNotes();
    SaveNotes();
    EXPECT_EQ(ReadBytes(UserFile() + ".bak"), secondRunStart);
    EXPECT_EQ(Listing(UserDir()),
              (std::vector<wxString>{"norvale.bin", "norvale.bin.bak", "norvale.bin.lock"}));
}

TEST_F(NotesFileTest, AFailedSaveLeavesThePreviousFileAndWarnsOnceUntilASaveSucceeds)
{
    PlaceUserFile(workedExample);
    LoadNotes();
    ASSERT_EQ(app.notes.size(), 1u);
    SaveNotes();
    const std::string before = ReadBytes(UserFile());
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
    SaveNotes();
    SaveNotes();
    setrlimit(RLIMIT_FSIZE, &original);
    const std::string firstErrors = testing::internal::GetCapturedStderr();
    EXPECT_EQ(ReadBytes(UserFile()), before);
    EXPECT_EQ(Listing(UserDir()),
              (std::vector<wxString>{"norvale.bin", "norvale.bin.bak", "norvale.bin.lock"}));
    ASSERT_EQ(log.warnings.size(), 1u);
    // The message names the data file, not the temporary file the save was writing.
    EXPECT_TRUE(log.warnings[0].Contains(UserFile() + " (")) << log.warnings[0];
    EXPECT_TRUE(log.warnings[0].Contains("File too large")) << log.warnings[0];
    EXPECT_FALSE(log.warnings[0].Contains("/.norvale.bin.")) << log.warnings[0];
    EXPECT_EQ(std::count(firstErrors.begin(), firstErrors.end(), '\n'), 1) << firstErrors;
    EXPECT_EQ(firstErrors.rfind("norvale: ", 0), 0u) << firstErrors;

    SaveNotes();
    EXPECT_NE(
        ReadBytes(UserFile()).find(std::to_string(bigText.size()) + "\r\n" + bigText + "\r\n"),
        std::string::npos);
    EXPECT_EQ(log.warnings.size(), 1u);

    // After a success, the next failure is reported again.
    app.notes[0]->SetText(lines("the second big text\n", 500));
    testing::internal::CaptureStderr();
    limitFileSize(4096);
    SaveNotes();
    setrlimit(RLIMIT_FSIZE, &original);
    testing::internal::GetCapturedStderr();
    std::signal(SIGXFSZ, oldHandler);
    EXPECT_EQ(log.warnings.size(), 2u);
    EXPECT_NE(ReadBytes(UserFile()).find(bigText), std::string::npos);
}

TEST_F(NotesFileTest, TemporaryFilesOfAKilledSaveAreRemovedAtStart)
{
    PlaceUserFile(workedExample);
    WriteBytes(UserDir() + "/.norvale.bin.Ab12Cd", "half a file");
    WriteBytes(UserDir() + "/.norvale.bin.bak", "half a link");
    LoadNotes();
    EXPECT_EQ(app.notes.size(), 1u);
    EXPECT_EQ(Listing(UserDir()), (std::vector<wxString>{"norvale.bin", "norvale.bin.lock"}));
}

TEST_F(NotesFileTest, ADataFileThatIsALinkStaysALink)
{
    const wxString elsewhere = home.Path() + "/synced";
    ASSERT_TRUE(MakeDirs(elsewhere, 0700));
    WriteBytes(elsewhere + "/notes.bin", workedExample);
    ASSERT_TRUE(MakeDirs(UserDir(), 0700));
    ASSERT_EQ(
        symlink((elsewhere + "/notes.bin").utf8_string().c_str(), UserFile().utf8_string().c_str()),
        0);
    // The user shares the file on purpose; saving must not make it private.
    chmod((elsewhere + "/notes.bin").utf8_string().c_str(), 0644);
    LoadNotes();
    ASSERT_EQ(app.notes.size(), 1u);
    app.notes[0]->SetText("through the link");
    SaveNotes();
    EXPECT_TRUE(wxFileName(UserFile()).Exists(wxFILE_EXISTS_SYMLINK | wxFILE_EXISTS_NO_FOLLOW));
    EXPECT_NE(ReadBytes(elsewhere + "/notes.bin").find("through the link"), std::string::npos);
    EXPECT_EQ(ReadBytes(elsewhere + "/notes.bin.bak"), workedExample);
    EXPECT_EQ(Mode(elsewhere + "/notes.bin"), 0644);
    EXPECT_EQ(Mode(elsewhere + "/notes.bin.bak"), 0644);
}

TEST_F(NotesFileTest, ASaveOntoAFolderSaysTheDataFileIsNotARegularFile)
{
    PlaceUserFile(workedExample);
    LoadNotes();
    ASSERT_EQ(app.notes.size(), 1u);
    ASSERT_TRUE(wxRemoveFile(UserFile()));
    ASSERT_TRUE(MakeDirs(UserFile() + "/inside", 0700));

    testing::internal::CaptureStderr();
    SaveNotes();
    const std::string errors = testing::internal::GetCapturedStderr();
    ASSERT_EQ(log.warnings.size(), 1u);
    EXPECT_TRUE(log.warnings[0].Contains(UserFile() + " (not a regular file)")) << log.warnings[0];
    EXPECT_NE(errors.find("not a regular file"), std::string::npos) << errors;
    EXPECT_TRUE(wxDirExists(UserFile() + "/inside"));
    EXPECT_EQ(Listing(UserDir()), std::vector<wxString>{"norvale.bin.lock"});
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
    PlaceUserFile(bytes);
    testing::internal::CaptureStderr();
    LoadNotes();
    const std::string errors = testing::internal::GetCapturedStderr();

    ASSERT_EQ(app.notes.size(), 2u) << "no note is dropped";
    EXPECT_TRUE(app.notes[0]->GetText().utf8_string() == big.substr(0, largestNoteText));
    EXPECT_EQ(app.notes[1]->GetText(), "small");
    const std::vector<wxString> files = Listing(UserDir());
    const auto whole =
        std::find_if(files.begin(), files.end(),
                     [](const wxString& name) { return name.StartsWith("norvale.bin.whole-"); });
    ASSERT_NE(whole, files.end());
    const wxString wholePath = UserDir() + "/" + *whole;
    EXPECT_TRUE(ReadBytes(wholePath) == bytes);
    ASSERT_EQ(log.warnings.size(), 1u);
    EXPECT_TRUE(log.warnings[0].Contains(wholePath)) << log.warnings[0];
    EXPECT_NE(errors.find(wholePath.utf8_string()), std::string::npos) << errors;

    // Saves write what the notes hold; the kept file stays whole.
    SaveNotes();
    EXPECT_FALSE(ReadBytes(UserFile()) == bytes);
    EXPECT_TRUE(ReadBytes(wholePath) == bytes);
}

TEST_F(NotesFileTest, ADamagedFileShowsWhatWasReadAndIsKeptWholeBesideAGoodBackup)
{
    const std::string record = Record("10,10,200,100", "255,255,192\r\n230,230,167", "0\r\n1",
                                      "Sans,10,0,0,0,0\r\n0,0,0", "first");
    const std::string damaged = "1\r\n0\r\nSans,10,0,0,0,0\r\n0,0,0\r\n" + record +
                                Record("1,2,3", "255,255,192\r\n230,230,167", "0\r\n1",
                                       "Sans,10,0,0,0,0\r\n0,0,0", "second") +
                                Record("30,30,200,100", "255,255,192\r\n230,230,167", "0\r\n1",
                                       "Sans,10,0,0,0,0\r\n0,0,0", "third");
    PlaceUserFile(damaged);
    const std::string goodBackup = workedExample;
    WriteBytes(UserFile() + ".bak", goodBackup);
    testing::internal::CaptureStderr();
    LoadNotes();
    const std::string errors = testing::internal::GetCapturedStderr();

    ASSERT_EQ(app.notes.size(), 1u);
    EXPECT_EQ(app.notes[0]->GetText(), "first");
    const std::vector<wxString> files = Listing(UserDir());
    const auto kept =
        std::find_if(files.begin(), files.end(),
                     [](const wxString& name) { return name.StartsWith("norvale.bin.damaged-"); });
    ASSERT_NE(kept, files.end());
    const wxString keptPath = UserDir() + "/" + *kept;
    EXPECT_TRUE(ReadBytes(keptPath) == damaged);
    ASSERT_EQ(log.warnings.size(), 1u);
    EXPECT_TRUE(log.warnings[0].Contains("read 1 note")) << log.warnings[0];
    EXPECT_TRUE(log.warnings[0].Contains(keptPath)) << log.warnings[0];
    EXPECT_NE(errors.find(keptPath.utf8_string()), std::string::npos) << errors;

    // The save writes the note that was read; the damaged file does not take the backup's place.
    SaveNotes();
    EXPECT_NE(ReadBytes(UserFile()).find("first"), std::string::npos);
    EXPECT_TRUE(ReadBytes(UserFile() + ".bak") == goodBackup);
    EXPECT_TRUE(ReadBytes(keptPath) == damaged);
}

TEST_F(NotesFileTest, AFileThatCannotBeReadIsNeverSavedOverAndTheRunSavesBesideIt)
{
    PlaceUserFile(workedExample);
    chmod(UserFile().utf8_string().c_str(), 0);
    {
        WithoutReadOverride readAsAUser;
        testing::internal::CaptureStderr();
        LoadNotes();
        const std::string errors = testing::internal::GetCapturedStderr();
        EXPECT_TRUE(app.notes.empty());
        ASSERT_EQ(log.warnings.size(), 1u);
        EXPECT_TRUE(log.warnings[0].Contains(UserFile() + " (Permission denied)")) << log.warnings[0];
        EXPECT_NE(errors.find("norvale.bin.new-"), std::string::npos) << errors;

        app.NewNote();
        app.notes[0]->SetText("made meanwhile");
        SaveNotes();
        SaveNotes();
    }
    chmod(UserFile().utf8_string().c_str(), 0600);
    EXPECT_EQ(ReadBytes(UserFile()), workedExample) << "the unreadable file stays as it was";
    const std::vector<wxString> files = Listing(UserDir());
    const auto run =
        std::find_if(files.begin(), files.end(),
                     [](const wxString& name) { return name.StartsWith("norvale.bin.new-"); });
    ASSERT_NE(run, files.end());
    EXPECT_TRUE(log.warnings[0].Contains(UserDir() + "/" + *run)) << "the message says where";
    EXPECT_NE(ReadBytes(UserDir() + "/" + *run).find("made meanwhile"), std::string::npos);
    EXPECT_FALSE(wxFileExists(UserFile() + ".bak"));
}

TEST_F(NotesFileTest, TheDataFileIsLockedForTheRun)
{
    PlaceUserFile(workedExample);
    LoadNotes();
    const std::string lock = (UserFile() + ".lock").utf8_string();
    // Another process cannot take the lock (flock -E: its exit status when the lock is held).
    EXPECT_EQ(std::system(("flock -n -E 7 '" + lock + "' true").c_str()), 7 << 8);

    DestroyNotes();
    wxString problem;
    EXPECT_TRUE(ClaimDataFile(problem)) << "a new claim of the same run replaces its own";
    EXPECT_EQ(dataFilePath, UserFile());
}
} // namespace

/*
 * Runs the note store against real files and checks the bytes, file modes and directory listings
 * it leaves behind. Load stands for the start of a run: it drops the previous claim, claims the
 * data file and reads options, notes and warnings; Save then writes through that claim, so a test
 * loads before it saves. The claim and dataFilePath live outside the fixture, which is why they
 * are dropped around each test. Later tests replace or damage the file during a run and check what
 * ReadOutsideChange and ReadConflictCopies report.
 */
#include "storage/NoteStorage.h"

#include "platform/XdgPaths.h"
#include "storage/ConflictCopies.h"
#include "storage/DataFileSync.h"

#include "StoredFiles.h"
#include "TempDir.h"

#include <gtest/gtest.h>
#include <wx/filename.h>
#include <wx/utils.h>

#include <algorithm>
#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
/// What one run's start reads from the store.
struct Loaded
{
    // Empty when the start finds no data file, which is not the same as a file holding default
    // options.
    std::optional<StoredOptions> options;
    std::vector<StoredNote> notes;
    // What Finish reports about this start; warnings from later saves go to the fixture's own list
    // instead.
    std::vector<wxString> warnings;
};

/// The name in `dir` that starts with `prefix`, or empty.
wxString Named(const wxString& dir, const wxString& prefix)
{
    // The prefix is matched against the bare name, but the result is a full path that can be
    // passed straight to ReadBytes. With several matches the first one listed is taken.
    const std::vector<wxString> names = Listing(dir);
    const auto found = std::find_if(names.begin(), names.end(),
                                    [&](const wxString& name) { return name.StartsWith(prefix); });
    return found == names.end() ? wxString() : dir + "/" + *found;
}

// gtest builds a new fixture for each test, so each has its own DataHome. TearDown runs before the
// members are destroyed, so the claim is given up while `data` still exists.
class NoteStorageTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp keeps the test body from running, so no test writes to a real
        // data file beside the program.
        ASSERT_FALSE(wxFileExists(DataHome::ProgramFile()))
            << "a norvale.bin beside the test program would take the place of every test file";
        // Test cases may share one process, and a claim left by an earlier one would point into
        // that test's directory.
        AbandonDataFile();
    }

    void TearDown() override { AbandonDataFile(); }

    /// Starts a run: claims the data file and reads it, as a start does.
    Loaded Load()
    {
        // Giving up the old claim makes a second Load within one test count as a new run, which
        // the backup test depends on.
        AbandonDataFile();
        Loaded loaded;
        // The calls go in file order: the options first, then Next until it returns false, and
        // Finish last for the warnings about the whole read.
        DataFileLoad load;
        loaded.options = load.Options();
        StoredNote note;
        while (load.Next(note))
            loaded.notes.push_back(note);
        loaded.warnings = load.Finish();
        return loaded;
    }

    bool Save(const std::vector<StoredNote>& notes, const StoredOptions& options = {})
    {
        // Only the error is reset, so a printed message belongs to this save. Warnings pile up
        // over the saves of a test, and one check at the end covers them all.
        error.clear();
        return WriteNotes(options, notes, error, warnings);
    }

    // The rectangle is fixed, so notes made here differ only in their text.
    static StoredNote Saying(const std::string& text)
    {
        StoredNote note;
        note.rect = {10, 10, 200, 100};
        note.text = text;
        return note;
    }

    DataHome data;
    std::string error;
    std::vector<wxString> warnings;
};

TEST_F(NoteStorageTest, TheFirstStartMakesAPrivateDirectoryAndTheFirstSaveAPrivateFile)
{
    // With no file anywhere, the start still settles on a path and makes both directories, but it
    // writes no data file; that waits for the first save.
    const Loaded loaded = Load();
    EXPECT_EQ(dataFilePath, data.UserFile());
    EXPECT_FALSE(loaded.options.has_value());
    EXPECT_TRUE(loaded.notes.empty());
    EXPECT_TRUE(loaded.warnings.empty());
    EXPECT_EQ(FileMode(data.UserDir()), 0700);
    EXPECT_EQ(FileMode(data.Path() + "/BrightfoldNorvale"), 0700);
    EXPECT_FALSE(wxFileExists(data.UserFile()));

    StoredOptions options;
    options.defaultFont.faceName = "Mono";
    options.defaultFont.pointSize = 11;
    ASSERT_TRUE(Save({}, options)) << error;
    // With no notes the file is just these four lines, each ended by CR LF. Comparing the exact
    // bytes pins the format, so a change in the line endings fails here.
    EXPECT_EQ(ReadBytes(data.UserFile()), "1\r\n0\r\nMono,11,0,0,0,0\r\n0,0,0\r\n");
    EXPECT_EQ(FileMode(data.UserFile()), 0600);
    // The lock stays beside the file for the run. There is no .bak, since nothing stood there
    // before the save, and no temporary file is left.
    EXPECT_EQ(Listing(data.UserDir()), (std::vector<wxString>{"norvale.bin", "norvale.bin.lock"}));
}

TEST_F(NoteStorageTest, AFileBesideTheProgramWinsAndIsRecreatedThere)
{
    // The destructor also runs when an ASSERT leaves the test early. A file left beside the
    // program would make SetUp fail for every later test of this fixture.
    struct Remover
    {
        ~Remover() { wxRemoveFile(DataHome::ProgramFile()); }
    } remover;
    WriteBytes(DataHome::ProgramFile(), workedExample);
    const Loaded loaded = Load();
    EXPECT_EQ(dataFilePath, DataHome::ProgramFile());
    ASSERT_EQ(loaded.notes.size(), 1u);
    // A start that finds the file beside the program must not create the user's directory as a
    // side effect.
    EXPECT_FALSE(wxDirExists(data.Path() + "/BrightfoldNorvale"));

    // The path is settled at the start: with the file gone, the save writes it again in the same
    // place and does not fall back to the user's directory.
    ASSERT_TRUE(wxRemoveFile(DataHome::ProgramFile()));
    ASSERT_TRUE(Save({Saying("moved on")})) << error;
    EXPECT_NE(ReadBytes(DataHome::ProgramFile()).find("moved on"), std::string::npos);
    EXPECT_FALSE(wxDirExists(data.Path() + "/BrightfoldNorvale"));
    EXPECT_TRUE(warnings.empty());
}

TEST_F(NoteStorageTest, TheFirstSaveOfARunKeepsTheFileAsItStoodAsABackup)
{
    const std::string started = workedExample;
    data.PlaceUserFile(started);
    // 0644 differs from the 0600 of a saved file, so the checks below can tell a mode that was
    // kept from one that was set.
    chmod(data.UserFile().utf8_string().c_str(), 0644);
    std::vector<StoredNote> notes = Load().notes;
    ASSERT_EQ(notes.size(), 1u);
    notes.push_back(Saying("new"));
    ASSERT_TRUE(Save(notes)) << error;
    EXPECT_EQ(ReadBytes(data.UserFile() + ".bak"), started);
    EXPECT_EQ(FileMode(data.UserFile() + ".bak"), 0644) << "the backup is the file as it stood";
    EXPECT_EQ(FileMode(data.UserFile()), 0600);
    EXPECT_NE(ReadBytes(data.UserFile()), started);

    // Later saves of the same run leave the backup alone.
    notes[0].text = "changed";
    // The file now holds two notes, so a second backup in this run would put those in place of
    // `started`.
    ASSERT_TRUE(Save(notes)) << error;
    EXPECT_EQ(ReadBytes(data.UserFile() + ".bak"), started);

    // The next run keeps the file its start found: one generation.
    const std::string secondRunStart = ReadBytes(data.UserFile());
    // The argument is evaluated before Save runs, so the new run has claimed and read the file
    // before it is written. Its first save then replaces the old backup.
    ASSERT_TRUE(Save(Load().notes)) << error;
    EXPECT_EQ(ReadBytes(data.UserFile() + ".bak"), secondRunStart);
    EXPECT_EQ(Listing(data.UserDir()),
              (std::vector<wxString>{"norvale.bin", "norvale.bin.bak", "norvale.bin.lock"}));
}

TEST_F(NoteStorageTest, TemporaryFilesOfAKilledSaveAreRemovedAtStart)
{
    data.PlaceUserFile(workedExample);
    WriteBytes(data.UserDir() + "/.norvale.bin.Ab12Cd", "half a file");
    WriteBytes(data.UserDir() + "/.norvale.bin.bak", "half a link");
    // Both leftovers have names that start with a dot and extend the data file's name. The start
    // removes them and still reads the one note of the real file.
    EXPECT_EQ(Load().notes.size(), 1u);
    EXPECT_EQ(Listing(data.UserDir()), (std::vector<wxString>{"norvale.bin", "norvale.bin.lock"}));
}

TEST_F(NoteStorageTest, ADataFileThatIsALinkStaysALink)
{
    const wxString elsewhere = data.Path() + "/synced";
    ASSERT_TRUE(MakeDirs(elsewhere, 0700));
    WriteBytes(elsewhere + "/notes.bin", workedExample);
    ASSERT_TRUE(MakeDirs(data.UserDir(), 0700));
    ASSERT_EQ(symlink((elsewhere + "/notes.bin").utf8_string().c_str(),
                      data.UserFile().utf8_string().c_str()),
              0);
    // The user shares the file on purpose; saving must not make it private.
    chmod((elsewhere + "/notes.bin").utf8_string().c_str(), 0644);
    ASSERT_EQ(Load().notes.size(), 1u);
    ASSERT_TRUE(Save({Saying("through the link")})) << error;
    // NO_FOLLOW makes the check look at the link itself. A save that renamed its new file over the
    // link would leave a regular file here and old notes in the target.
    EXPECT_TRUE(
        wxFileName(data.UserFile()).Exists(wxFILE_EXISTS_SYMLINK | wxFILE_EXISTS_NO_FOLLOW));
    EXPECT_NE(ReadBytes(elsewhere + "/notes.bin").find("through the link"), std::string::npos);
    // The backup goes beside the target, not beside the link, and target and backup both keep the
    // mode 0644.
    EXPECT_EQ(ReadBytes(elsewhere + "/notes.bin.bak"), workedExample);
    EXPECT_EQ(FileMode(elsewhere + "/notes.bin"), 0644);
    EXPECT_EQ(FileMode(elsewhere + "/notes.bin.bak"), 0644);
}

TEST_F(NoteStorageTest, ASaveOntoAFolderFailsAndLeavesTheFolder)
{
    data.PlaceUserFile(workedExample);
    const std::vector<StoredNote> notes = Load().notes;
    // The swap comes after the load, so it is the save that first meets the folder. The subfolder
    // shows that its contents survive too.
    ASSERT_TRUE(wxRemoveFile(data.UserFile()));
    ASSERT_TRUE(MakeDirs(data.UserFile() + "/inside", 0700));

    EXPECT_FALSE(Save(notes));
    EXPECT_EQ(error, "not a regular file");
    EXPECT_TRUE(wxDirExists(data.UserFile() + "/inside"));
    // Neither a temporary file nor a backup is left by the failed save. The folder norvale.bin
    // exists but is not listed, so Listing names files only.
    EXPECT_EQ(Listing(data.UserDir()), std::vector<wxString>{"norvale.bin.lock"});
}

TEST_F(NoteStorageTest, ADamagedFileGivesWhatWasReadAndIsKeptWholeBesideAGoodBackup)
{
    // The second record has three numbers where a rectangle needs four, so reading stops after
    // "first" and one note is returned.
    const std::string damaged = "1\r\n0\r\nSans,10,0,0,0,0\r\n0,0,0\r\n" +
                                Record("10,10,200,100", "255,255,192\r\n230,230,167", "0\r\n1",
                                       "Sans,10,0,0,0,0\r\n0,0,0", "first") +
                                Record("1,2,3", "255,255,192\r\n230,230,167", "0\r\n1",
                                       "Sans,10,0,0,0,0\r\n0,0,0", "second");
    data.PlaceUserFile(damaged);
    WriteBytes(data.UserFile() + ".bak", workedExample);
    const Loaded loaded = Load();

    ASSERT_EQ(loaded.notes.size(), 1u);
    EXPECT_EQ(loaded.notes[0].text, "first");
    // Only the start of the name is known here; the rest is chosen when the copy is made.
    const wxString kept = Named(data.UserDir(), "norvale.bin.damaged-");
    ASSERT_FALSE(kept.empty());
    EXPECT_EQ(ReadBytes(kept), damaged);
    ASSERT_EQ(loaded.warnings.size(), 1u);
    EXPECT_TRUE(loaded.warnings[0].Contains("read 1 note")) << loaded.warnings[0];
    EXPECT_TRUE(loaded.warnings[0].Contains(kept)) << loaded.warnings[0];

    // The save writes the note that was read; the damaged file does not take the backup's place.
    ASSERT_TRUE(Save(loaded.notes)) << error;
    EXPECT_NE(ReadBytes(data.UserFile()).find("first"), std::string::npos);
    // A first save normally backs up the file the start found. Here that would replace the good
    // backup with the damaged bytes, which are already kept under their own name.
    EXPECT_EQ(ReadBytes(data.UserFile() + ".bak"), workedExample);
    EXPECT_EQ(ReadBytes(kept), damaged);
}

TEST_F(NoteStorageTest, AFileThatCannotBeReadIsNeverSavedOverAndTheRunSavesBesideIt)
{
    data.PlaceUserFile(workedExample);
    chmod(data.UserFile().utf8_string().c_str(), 0);
    {
        // Mode 0 does not stop a process that may override file permissions, such as root, and
        // this test needs the read to be refused. The guard lasts until the end of the block.
        WithoutReadOverride readAsAUser;
        const Loaded loaded = Load();
        EXPECT_TRUE(loaded.notes.empty());
        ASSERT_EQ(loaded.warnings.size(), 1u);
        EXPECT_TRUE(loaded.warnings[0].Contains(data.UserFile() + " (Permission denied)"))
            << loaded.warnings[0];
        ASSERT_TRUE(Save({Saying("made meanwhile")})) << error;
        // The second save meets the file made by the first and must succeed as well.
        ASSERT_TRUE(Save({Saying("made meanwhile")})) << error;
        const wxString run = Named(data.UserDir(), "norvale.bin.new-");
        ASSERT_FALSE(run.empty());
        // The warning was collected before either save, so the start must already have settled the
        // name the run will save under.
        EXPECT_TRUE(loaded.warnings[0].Contains(run)) << "the message says where";
        EXPECT_NE(ReadBytes(run).find("made meanwhile"), std::string::npos);
    }
    // The mode is restored so that the test itself can read the bytes back.
    chmod(data.UserFile().utf8_string().c_str(), 0600);
    EXPECT_EQ(ReadBytes(data.UserFile()), workedExample) << "the unreadable file stays as it was";
    EXPECT_FALSE(wxFileExists(data.UserFile() + ".bak"));
}

TEST_F(NoteStorageTest, TheDataFileIsLockedForTheRunAndARemovedLockIsTakenAgain)
{
    data.PlaceUserFile(workedExample);
    const std::vector<StoredNote> notes = Load().notes;
    const std::string lock = (data.UserFile() + ".lock").utf8_string();
    // Another process cannot take the lock (flock -E: its exit status when the lock is held).
    const std::string tryLock = "flock -n -E 7 '" + lock + "' true";
    // std::system returns a wait status with the exit code in its high byte, so exit code 7
    // arrives as 1792. A missing flock command gives 127 there and fails the check as well.
    EXPECT_EQ(std::system(tryLock.c_str()), 7 << 8);

    // Unlinking leaves the held lock on a file without a name. Another process would create a new
    // file at this path and lock that one, so the save has to notice and claim the path again.
    ASSERT_EQ(unlink(lock.c_str()), 0);
    ASSERT_TRUE(Save(notes)) << error;
    EXPECT_TRUE(warnings.empty());
    EXPECT_EQ(std::system(tryLock.c_str()), 7 << 8) << "the save took the lock again";

    wxString problem;
    // Locks taken through two separate opens of a file can conflict even within one process, so
    // the run's earlier lock must not count against it.
    EXPECT_TRUE(ClaimDataFile(problem)) << "a new claim of the same run replaces its own";
    EXPECT_EQ(dataFilePath, data.UserFile());
}
} // namespace

namespace
{
/// Puts `bytes` in place of the file at `path` as sync engines do: written beside it, then
/// renamed over it.
void ReplaceByRename(const wxString& path, const std::string& bytes)
{
    // The temporary file lies in the same directory because rename works only within one
    // filesystem; there it swaps the file in one step.
    const wxString temp = wxFileName(path).GetPath() + "/.syncthing.incoming.tmp";
    WriteBytes(temp, bytes);
    // A failure here returns from this helper only; the calling test goes on and is marked as
    // failed.
    ASSERT_EQ(rename(temp.utf8_string().c_str(), path.utf8_string().c_str()), 0);
}

// Comparing the texts alone still checks the number and order of the notes.
std::vector<std::string> Texts(const std::vector<StoredNote>& notes)
{
    std::vector<std::string> texts;
    for (const StoredNote& note : notes)
        texts.push_back(note.text);
    return texts;
}
} // namespace

TEST_F(NoteStorageTest, AChangeMadeOutsideIsToldApartFromTheRunsOwnSavesAndFromNoChange)
{
    data.PlaceUserFile(workedExample);
    ASSERT_EQ(Load().notes.size(), 1u);
    EXPECT_FALSE(ReadOutsideChange(warnings)) << "the file as the start read it";

    ASSERT_TRUE(Save({Saying("ours")})) << error;
    EXPECT_FALSE(ReadOutsideChange(warnings)) << "the run's own save";
    const std::string saved = ReadBytes(data.UserFile());
    // The rename puts a different file at the path, so a new inode or time stamp alone must not
    // count as a change.
    ReplaceByRename(data.UserFile(), saved);
    EXPECT_FALSE(ReadOutsideChange(warnings)) << "the same bytes put in place again";

    StoredOptions options;
    options.hideAll = true;
    ReplaceByRename(data.UserFile(), WriteDataFile(options, {Saying("theirs"), Saying("more")}));
    // `base` is the last content the run shared with the file, here its own save of "ours", and
    // `theirs` is what stands there now. Both carry options as well as notes, so each side's
    // changes can be worked out.
    const std::optional<OutsideChange> change = ReadOutsideChange(warnings);
    ASSERT_TRUE(change);
    EXPECT_EQ(Texts(change->base.notes), std::vector<std::string>{"ours"});
    EXPECT_FALSE(change->base.options->hideAll);
    EXPECT_EQ(Texts(change->theirs.notes), (std::vector<std::string>{"theirs", "more"}));
    EXPECT_TRUE(change->theirs.options->hideAll);
    // The file still differs from the run's last save, so the run must remember what it has
    // already reported.
    EXPECT_FALSE(ReadOutsideChange(warnings)) << "a change is told once";

    // A file a sync engine moved away is no change; the next save brings it back.
    ASSERT_TRUE(wxRemoveFile(data.UserFile()));
    EXPECT_FALSE(ReadOutsideChange(warnings));
    ASSERT_TRUE(Save({Saying("back")})) << error;
    EXPECT_NE(ReadBytes(data.UserFile()).find("back"), std::string::npos);
    EXPECT_TRUE(warnings.empty());

    // A run that saves beside the file follows nothing.
    SaveInstead((data.UserFile() + ".new-1").utf8_string());
    // These bytes differ from the last save and would be reported if the run still followed this
    // file.
    ReplaceByRename(data.UserFile(), workedExample);
    EXPECT_FALSE(ReadOutsideChange(warnings));
}

TEST_F(NoteStorageTest, AChangedFileThatIsNotWholeIsKeptBesideAndNotTaken)
{
    data.PlaceUserFile(workedExample);
    Load();
    const std::string whole = WriteDataFile({}, {Saying("first"), Saying("second")});
    // Without its last four bytes the file is incomplete. A start would keep the notes it could
    // read, but during a run nothing is taken: a cut-off note would look like one deleted outside.
    const std::string half = whole.substr(0, whole.size() - 4);
    // Written in place by a tool that does not rename, and read before it is done.
    WriteBytes(data.UserFile(), half);
    EXPECT_FALSE(ReadOutsideChange(warnings));
    ASSERT_EQ(warnings.size(), 1u);
    const wxString copy = Named(data.UserDir(), "norvale.bin.unreadable-");
    ASSERT_FALSE(copy.empty());
    EXPECT_NE(warnings[0].find(copy), wxNOT_FOUND) << warnings[0];
    EXPECT_EQ(ReadBytes(copy), half);

    warnings.clear();
    EXPECT_FALSE(ReadOutsideChange(warnings)) << "the same file is told of once";
    EXPECT_TRUE(warnings.empty());
    // Saving over the incomplete file is allowed because its bytes are already kept in the copy.
    ASSERT_TRUE(Save({Saying("ours")})) << error;
    EXPECT_NE(ReadBytes(data.UserFile()).find("ours"), std::string::npos);
    EXPECT_EQ(ReadBytes(copy), half);
    EXPECT_FALSE(ReadOutsideChange(warnings));
}

TEST_F(NoteStorageTest, SyncEnginesConflictCopiesAreFoundAndNothingElseIsTouched)
{
    // A copy's name keeps the stem and extension of the data file with an engine's marker between
    // them. A marker with nothing after it, a plain "(copy)", another stem, or anything added
    // after the extension does not match.
    const struct
    {
        const char* name;
        bool conflict;
    } names[] = {
        {"norvale.sync-conflict-20261217-101500-ABCDEF7.bin", true},
        {"norvale (conflicted copy 2026-12-17 101500).bin", true},
        {"norvale (conflicted copy ann 2026-12-17 101500).bin", true},
        {"norvale (Ann's conflicted copy 2026-12-17).bin", true},
        {"norvale.bin", false},
        {"norvale.bin.bak", false},
        {"norvale.bin.lock", false},
        {"norvale.bin.unreadable-20261217-101500", false},
        {".syncthing.norvale.sync-conflict-20261217-101500-ABCDEF7.bin.tmp", false},
        {"norvale.sync-conflict-20261217-101500-ABCDEF7.bin.bak", false},
        {"norvale.sync-conflict-.bin", false},
        {"norvale (copy).bin", false},
        {"notes.sync-conflict-20261217-101500-ABCDEF7.bin", false},
        {"norvale (conflicted copy 2026-12-17 101500).txt", false},
    };
    for (const auto& name : names)
        EXPECT_EQ(IsConflictCopyName(name.name, "norvale.bin"), name.conflict) << name.name;

    data.PlaceUserFile(workedExample);
    Load();
    // The data file and its lock are in use by this run and must not be overwritten. Each other
    // file holds one note whose text is its own name, so the texts read later show which files
    // were taken.
    for (const auto& name : names)
        if (std::string(name.name) != "norvale.bin" && std::string(name.name) != "norvale.bin.lock")
            WriteBytes(data.UserDir() + "/" + name.name, WriteDataFile({}, {Saying(name.name)}));
    // The name matches a conflict copy but the content cannot be read, so it must be neither
    // returned nor removed.
    WriteBytes(data.UserDir() + "/norvale (conflicted copy 2026-12-18 090000).bin", "damaged");
    const std::vector<wxString> before = Listing(data.UserDir());
    // While the engine has moved the data file away, its new one is still to come.
    ASSERT_TRUE(wxRenameFile(data.UserFile(), data.UserFile() + ".away"));
    // Four readable copies are present, yet none is returned while the data file is missing.
    EXPECT_TRUE(ReadConflictCopies().empty());
    ASSERT_TRUE(wxRenameFile(data.UserFile() + ".away", data.UserFile()));

    std::vector<ConflictCopy> copies = ReadConflictCopies();
    std::vector<std::string> texts;
    for (const ConflictCopy& copy : copies)
    {
        ASSERT_EQ(copy.content.notes.size(), 1u);
        texts.push_back(copy.content.notes[0].text);
        // Reading a copy does not delete it; the caller removes it once its notes have been taken.
        RemoveConflictCopy(copy);
    }
    // The order in which copies are found is not part of the check. `found` is written in byte
    // order, where a space sorts before a full stop and "A" before "c", so it matches the sorted
    // texts.
    std::sort(texts.begin(), texts.end());
    const std::vector<wxString> found = {"norvale (Ann's conflicted copy 2026-12-17).bin",
                                         "norvale (conflicted copy 2026-12-17 101500).bin",
                                         "norvale (conflicted copy ann 2026-12-17 101500).bin",
                                         "norvale.sync-conflict-20261217-101500-ABCDEF7.bin"};
    EXPECT_EQ(texts, std::vector<std::string>(found.begin(), found.end()));
    // What should remain is the earlier listing less the four copies. Each of those was written
    // above, so the find succeeds and the erase gets a valid position.
    std::vector<wxString> left = before;
    for (const wxString& name : found)
        left.erase(std::find(left.begin(), left.end(), name));
    EXPECT_EQ(Listing(data.UserDir()), left) << "a damaged copy and other files stay";
}

/*
 * Checks on real files in a temporary data home how DataFileStore claims, reads, saves and backs
 * up the notes file, and how ConflictCopies takes in the copies sync engines leave beside it.
 * Load() plays the start of a run: it makes a new store, claims the file and reads it to the end.
 * Save() and ReadChange() then work on that same store, so Load() has to come first. What they
 * report lands in the fixture's error, displaced and warnings, which the tests compare with the
 * bytes, modes and names found on disk.
 */
#include "storage/DataFileStore.h"

#include "platform/XdgPaths.h"
#include "storage/ConflictCopies.h"
#include "storage/DataFileLoad.h"
#include "storage/NoteMerge.h"

#include "StoredFiles.h"
#include "TempDir.h"

#include <gtest/gtest.h>
#include <wx/filename.h>
#include <wx/utils.h>

#include <algorithm>
#include <cstdlib>
#include <fcntl.h>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
/// What one run's start reads from the store.
struct Loaded
{
    // Without a value when there was no file to read, as on a first start.
    std::optional<StoredOptions> options;
    std::vector<StoredNote> notes;
    // Come from DataFileLoad::Finish() and stay apart from the fixture's own warnings, which saves
    // and outside changes fill.
    std::vector<StoreNotice> warnings;
};

/// A notice as the tests read it: its kind's name and every value it carries.
wxString Told(const StoreNotice& notice)
{
    // The number of notice.kind indexes this table, so the names have to stand in the order of
    // that enum, and a new kind needs its name at the same position.
    static const char* const kinds[] = {
        "AlreadyRunning",    "CannotLock",         "CannotRead",     "ReadInPart",
        "Damaged",           "MoreNotes",          "LongTexts",      "LongFromOutside",
        "ChangedUnreadable", "ChangedWhileSaving", "WrittenInPlace", "LinkReplaced",
        "LockLost"};
    // Tests match this text by its start, such as "Damaged:", or by a path somewhere in it, so the
    // kind has to come first.
    return wxString::Format("%s: path %s, reason '%s', copy %s, copy error '%s', %zu notes",
                            kinds[static_cast<int>(notice.kind)], notice.path, notice.reason,
                            notice.copy, notice.copyError, notice.count);
}

/// The name in `dir` that starts with `prefix`, or empty.
wxString Named(const wxString& dir, const wxString& prefix)
{
    const std::vector<wxString> names = Listing(dir);
    const auto found = std::find_if(names.begin(), names.end(),
                                    [&](const wxString& name) { return name.StartsWith(prefix); });
    // Gives the whole path, ready for ReadBytes(), where AllNamed() gives bare names. With several
    // matches it is the first in the order of Listing().
    return found == names.end() ? wxString() : dir + "/" + *found;
}

/// The names in `dir` that start with `prefix`.
std::vector<wxString> AllNamed(const wxString& dir, const wxString& prefix)
{
    std::vector<wxString> names = Listing(dir);
    names.erase(std::remove_if(names.begin(), names.end(),
                               [&](const wxString& name) { return !name.StartsWith(prefix); }),
                names.end());
    return names;
}

/// Puts `bytes` in place of the file at `path` as sync engines do: written beside it, then
/// renamed over it.
void ReplaceByRename(const wxString& path, const std::string& bytes)
{
    // The temporary file lies in the same folder because rename() works only within one file
    // system. There it replaces the target in one step, so a reader finds the old file or the new
    // one and never a part of it.
    const wxString temp = wxFileName(path).GetPath() + "/.syncthing.incoming.tmp";
    WriteBytes(temp, bytes);
    ASSERT_EQ(rename(temp.utf8_string().c_str(), path.utf8_string().c_str()), 0);
}

// Reduces notes to their texts in file order, so that one comparison covers their number, order
// and content and a failure prints readable strings.
std::vector<std::string> Texts(const std::vector<StoredNote>& notes)
{
    std::vector<std::string> texts;
    for (const StoredNote& note : notes)
        texts.push_back(note.text);
    return texts;
}

// One data home and at most one store, which together make up a run. Tests put their files in
// place before Load(), and a second Load() in the same test plays the next run on the same files.
class DataFileStoreTest : public testing::Test
{
protected:
    /// Starts a run: a new store claims the data file and reads it, as a start does.
    Loaded Load()
    {
        // The assignment destroys the previous store before Claim() is called below, so the lock
        // of an earlier run in the same test is released by then and cannot refuse the new claim.
        store = std::make_unique<DataFileStore>([] { return wxString("Default Face"); });
        StoreNotice problem{};
        // EXPECT_TRUE and not ASSERT_TRUE, because GoogleTest's fatal checks return without a
        // value and cannot stand in a function that returns one.
        EXPECT_TRUE(store->Claim(ChooseDataFile(data.Program()), problem)) << Told(problem);
        Loaded loaded;
        // The order matters: options first, then the notes one at a time until Next() returns
        // false, and Finish() last, as its warnings speak of the reading as a whole, such as how
        // many notes came out of a damaged file.
        DataFileLoad load(*store);
        loaded.options = load.Options();
        StoredNote note;
        while (load.Next(note))
            loaded.notes.push_back(note);
        loaded.warnings = load.Finish();
        return loaded;
    }

    // Copies the outcome into the fixture before returning, so that ASSERT_TRUE(Save(...)) <<
    // error prints the error of this very save: the message is put together only after the call
    // has failed.
    bool Save(const std::vector<StoredNote>& notes, const StoredOptions& options = {})
    {
        const SaveOutcome outcome = store->Write(options, notes, warnings);
        error = outcome.error;
        displaced = outcome.displaced;
        return outcome.saved;
    }

    // Drops the store's word on whether a save is due to replace what lies there; the test that
    // needs it calls ReadOutsideChange() itself.
    std::optional<::OutsideChange> ReadChange()
    {
        bool replaceDue = false;
        return store->ReadOutsideChange(warnings, replaceDue);
    }

    // Notes made here differ only in their text. Their font names no face, so a save writes the
    // face that the store's callback gives, "Default Face".
    static StoredNote Saying(const std::string& text)
    {
        StoredNote note;
        note.rect = {10, 10, 200, 100};
        note.text = text;
        return note;
    }

    // Declared before the store, so that it outlives it: members are destroyed in reverse order,
    // and the store lets go of its folder while the data home still exists.
    DataHome data;
    std::unique_ptr<DataFileStore> store;
    std::string error;
    // The version from outside that the last save pushed out, with the base to merge it against.
    // It has no value when there is nothing to merge, even if something unreadable was pushed out.
    std::optional<::OutsideChange> displaced;
    // Gathers over calls and is not emptied by Save() or ReadChange(). A test that counts the
    // notices of one step has to clear it before that step.
    std::vector<StoreNotice> warnings;
};

// The start makes the folders but no file; the file comes with the first save. The last listing
// also shows that this save made no backup, as there was no earlier file to keep.
TEST_F(DataFileStoreTest, TheFirstStartMakesAPrivateDirectoryAndTheFirstSaveAPrivateFile)
{
    const Loaded loaded = Load();
    EXPECT_EQ(store->DataFilePath(), data.UserFile());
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
    // With no notes the file ends after its header lines. "Mono" and 11 come from the options set
    // above, and the other fields are the defaults of StoredOptions.
    EXPECT_EQ(ReadBytes(data.UserFile()), "1\r\n0\r\nMono,11,0,0,0,0\r\n0,0,0\r\n");
    EXPECT_EQ(FileMode(data.UserFile()), 0600);
    EXPECT_EQ(Listing(data.UserDir()), std::vector<wxString>{"norvale.bin"});
}

TEST_F(DataFileStoreTest, ALookAtTheNotesReadsTheFileAsItIsAndMakesNothing)
{
    // Before Norvale first ran there is no folder either: no notes, and none is made.
    DataFileStore look([] { return wxString("Default Face"); });
    std::string why;
    // No Claim() goes before this call. A missing file gives a value that holds no notes, not an
    // empty optional.
    const std::optional<StoredData> none = look.ReadAsItIs(ChooseDataFile(data.Program()), why);
    ASSERT_TRUE(none.has_value()) << why;
    EXPECT_TRUE(none->notes.empty());
    EXPECT_FALSE(wxDirExists(data.Path() + "/BrightfoldNorvale"));

    ASSERT_TRUE(MakeDirs(data.UserDir(), 0700));
    WriteBytes(data.UserFile(), workedExample);
    const std::optional<StoredData> one = look.ReadAsItIs(ChooseDataFile(data.Program()), why);
    ASSERT_TRUE(one.has_value()) << why;
    EXPECT_EQ(one->notes.size(), 1u);
    EXPECT_EQ(Listing(data.UserDir()), std::vector<wxString>{"norvale.bin"});
}

// The place found at the start holds for the whole run. Although the file beside the program is
// deleted before the save, the save makes it there again and does not move to the per-user folder.
TEST_F(DataFileStoreTest, AFileBesideTheProgramWinsAndIsRecreatedThere)
{
    WriteBytes(data.ProgramFile(), workedExample);
    const Loaded loaded = Load();
    EXPECT_EQ(store->DataFilePath(), data.ProgramFile());
    ASSERT_EQ(loaded.notes.size(), 1u);
    EXPECT_FALSE(wxDirExists(data.Path() + "/BrightfoldNorvale"));

    ASSERT_TRUE(wxRemoveFile(data.ProgramFile()));
    ASSERT_TRUE(Save({Saying("moved on")})) << error;
    EXPECT_NE(ReadBytes(data.ProgramFile()).find("moved on"), std::string::npos);
    EXPECT_FALSE(wxDirExists(data.Path() + "/BrightfoldNorvale"));
    EXPECT_TRUE(warnings.empty());
}

TEST_F(DataFileStoreTest, TheFirstSaveOfARunKeepsTheFileAsItStoodAsABackup)
{
    const std::string started = workedExample;
    data.PlaceUserFile(started);
    // Differs from the 0600 that the store gives its own files, so the mode checks below can tell
    // the old file kept as it was from a copy newly written by the store.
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
    ASSERT_TRUE(Save(notes)) << error;
    EXPECT_EQ(ReadBytes(data.UserFile() + ".bak"), started);

    // The next run keeps the file its start found: one generation.
    const std::string secondRunStart = ReadBytes(data.UserFile());
    // Load() runs before Save() is entered, and Save() looks at the store member only in its body,
    // so the notes are written by the second run's store.
    ASSERT_TRUE(Save(Load().notes)) << error;
    EXPECT_EQ(ReadBytes(data.UserFile() + ".bak"), secondRunStart);
    EXPECT_EQ(Listing(data.UserDir()),
              (std::vector<wxString>{"norvale.bin", "norvale.bin.bak"}));
}

TEST_F(DataFileStoreTest, TemporaryFilesOfAKilledSaveAreRemovedAtStart)
{
    data.PlaceUserFile(workedExample);
    // Names of both kinds begin with a dot and the data file's name. The start has to clear them
    // away without taking their contents for notes.
    WriteBytes(data.UserDir() + "/.norvale.bin.Ab12Cd", "half a file");
    WriteBytes(data.UserDir() + "/.norvale.bin.bak", "half a link");
    EXPECT_EQ(Load().notes.size(), 1u);
    EXPECT_EQ(Listing(data.UserDir()), std::vector<wxString>{"norvale.bin"});
}

TEST_F(DataFileStoreTest, ADataFileThatIsALinkStaysALink)
{
    const wxString elsewhere = data.Path() + "/synced";
    ASSERT_TRUE(MakeDirs(elsewhere, 0700));
    WriteBytes(elsewhere + "/notes.bin", workedExample);
    ASSERT_TRUE(MakeDirs(data.UserDir(), 0700));
    // The path is resolved at the start, so the save and its backup both land beside the target in
    // the synced folder, and the per-user folder keeps nothing but the link.
    ASSERT_EQ(symlink((elsewhere + "/notes.bin").utf8_string().c_str(),
                      data.UserFile().utf8_string().c_str()),
              0);
    // The user shares the file on purpose; saving must not make it private.
    chmod((elsewhere + "/notes.bin").utf8_string().c_str(), 0644);
    ASSERT_EQ(Load().notes.size(), 1u);
    ASSERT_TRUE(Save({Saying("through the link")})) << error;
    // NO_FOLLOW asks about the name itself. Without it the answer would be about the file the link
    // leads to.
    EXPECT_TRUE(
        wxFileName(data.UserFile()).Exists(wxFILE_EXISTS_SYMLINK | wxFILE_EXISTS_NO_FOLLOW));
    EXPECT_NE(ReadBytes(elsewhere + "/notes.bin").find("through the link"), std::string::npos);
    EXPECT_EQ(ReadBytes(elsewhere + "/notes.bin.bak"), workedExample);
    // A plain file with the same 0644 becomes 0600 at the first save, as the backup test shows; a
    // file reached through the user's link keeps its mode.
    EXPECT_EQ(FileMode(elsewhere + "/notes.bin"), 0644);
    EXPECT_EQ(FileMode(elsewhere + "/notes.bin.bak"), 0644);
}

TEST_F(DataFileStoreTest, ASaveOntoAFolderFailsAndLeavesTheFolder)
{
    data.PlaceUserFile(workedExample);
    const std::vector<StoredNote> notes = Load().notes;
    ASSERT_TRUE(wxRemoveFile(data.UserFile()));
    // Makes norvale.bin itself a folder with something in it, so that a save that moved or removed
    // it would be noticed.
    ASSERT_TRUE(MakeDirs(data.UserFile() + "/inside", 0700));

    EXPECT_FALSE(Save(notes));
    EXPECT_EQ(error, "not a regular file");
    EXPECT_TRUE(wxDirExists(data.UserFile() + "/inside"));
    // Empty although the folder norvale.bin is still there, as Listing() does not count it. What
    // this rules out is a temporary file or a backup left by the failed save.
    EXPECT_EQ(Listing(data.UserDir()), std::vector<wxString>());
}

TEST_F(DataFileStoreTest, ADamagedFileGivesWhatWasReadAndIsKeptWholeBesideAGoodBackup)
{
    // The second record opens with three numbers, "1,2,3", where the first has four, so reading
    // stops there with one note in hand.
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
    const wxString kept = Named(data.UserDir(), "norvale.bin.damaged-");
    ASSERT_FALSE(kept.empty());
    EXPECT_EQ(ReadBytes(kept), damaged);
    ASSERT_EQ(loaded.warnings.size(), 1u);
    EXPECT_TRUE(Told(loaded.warnings[0]).StartsWith("Damaged:")) << Told(loaded.warnings[0]);
    // Counts the notes that were read, here one of the two in the file, and not those that were
    // lost.
    EXPECT_EQ(loaded.warnings[0].count, 1u);
    EXPECT_TRUE(Told(loaded.warnings[0]).Contains(kept)) << Told(loaded.warnings[0]);

    // The save writes the note that was read; the damaged file does not take the backup's place.
    ASSERT_TRUE(Save(loaded.notes)) << error;
    EXPECT_NE(ReadBytes(data.UserFile()).find("first"), std::string::npos);
    EXPECT_EQ(ReadBytes(data.UserFile() + ".bak"), workedExample);
    EXPECT_EQ(ReadBytes(kept), damaged);
}

TEST_F(DataFileStoreTest, AFileThatCannotBeReadIsNeverSavedOverAndTheRunSavesBesideIt)
{
    data.PlaceUserFile(workedExample);
    chmod(data.UserFile().utf8_string().c_str(), 0);
    {
        // Mode 0 alone does not stop root, who passes over permission bits. This scope runs
        // without that override, so that the load fails for every user who runs the test.
        WithoutReadOverride readAsAUser;
        const Loaded loaded = Load();
        EXPECT_TRUE(loaded.notes.empty());
        ASSERT_EQ(loaded.warnings.size(), 1u);
        EXPECT_TRUE(Told(loaded.warnings[0])
                        .StartsWith("CannotRead: path " + data.UserFile() +
                                    ", reason 'Permission denied'"))
            << Told(loaded.warnings[0]);
        // Saved twice, to cover both the save that makes the run's own file and the one that finds
        // it already there.
        ASSERT_TRUE(Save({Saying("made meanwhile")})) << error;
        ASSERT_TRUE(Save({Saying("made meanwhile")})) << error;
        const wxString run = Named(data.UserDir(), "norvale.bin.new-");
        ASSERT_FALSE(run.empty());
        // The warning was made by Load(), before anything was saved, so the name of the run's own
        // file has to be settled at the start and then kept by the saves.
        EXPECT_TRUE(Told(loaded.warnings[0]).Contains(run)) << "the message says where";
        EXPECT_NE(ReadBytes(run).find("made meanwhile"), std::string::npos);
    }
    chmod(data.UserFile().utf8_string().c_str(), 0600);
    EXPECT_EQ(ReadBytes(data.UserFile()), workedExample) << "the unreadable file stays as it was";
    EXPECT_FALSE(wxFileExists(data.UserFile() + ".bak"));
}

TEST_F(DataFileStoreTest, TheDataFilesFolderIsLockedForTheRunWithNothingPutInIt)
{
    data.PlaceUserFile(workedExample);
    const std::vector<StoredNote> notes = Load().notes;
    // Another process cannot take the lock (flock -E: its exit status when the lock is held).
    const std::string tryLock = "flock -n -E 7 '" + data.UserDir().utf8_string() + "' true";
    // std::system() returns a wait status that carries the exit code in its second byte, so an
    // exit with 7 reads as 7 << 8, or 1792. With -n the command gives up at once and does not wait
    // for the lock.
    EXPECT_EQ(std::system(tryLock.c_str()), 7 << 8);
    ASSERT_TRUE(Save(notes)) << error;
    EXPECT_TRUE(warnings.empty());
    EXPECT_EQ(std::system(tryLock.c_str()), 7 << 8);
    EXPECT_EQ(Listing(data.UserDir()), (std::vector<wxString>{"norvale.bin", "norvale.bin.bak"}))
        << "nothing of this machine's own lies beside the notes";

    StoreNotice problem{};
    // A flock lock belongs to one opening of the folder, so even the same process is refused when
    // it opens the folder again and tries to lock it. The store must not be stopped by the lock it
    // already holds.
    EXPECT_TRUE(store->Claim(ChooseDataFile(data.Program()), problem))
        << "a new claim of the same run replaces its own";
    EXPECT_EQ(store->DataFilePath(), data.UserFile());
    store.reset();
    EXPECT_EQ(std::system(tryLock.c_str()), 0) << "the end of the run releases it";
}

TEST_F(DataFileStoreTest, AChangeMadeOutsideIsToldApartFromTheRunsOwnSavesAndFromNoChange)
{
    data.PlaceUserFile(workedExample);
    ASSERT_EQ(Load().notes.size(), 1u);
    EXPECT_FALSE(ReadChange()) << "the file as the start read it";

    ASSERT_TRUE(Save({Saying("ours")})) << error;
    EXPECT_FALSE(ReadChange()) << "the run's own save";
    const std::string saved = ReadBytes(data.UserFile());
    EXPECT_NE(saved.find("\r\nDefault Face,0,0,0,0,0\r\n"), std::string::npos)
        << "a font that names no face is saved with the toolkit's default face";
    // The rename puts a new file with the old contents in place, so a new file identity alone must
    // not count as a change; the bytes decide.
    ReplaceByRename(data.UserFile(), saved);
    EXPECT_FALSE(ReadChange()) << "the same bytes put in place again";

    StoredOptions options;
    options.hideAll = true;
    ReplaceByRename(data.UserFile(), WriteDataFile(options, {Saying("theirs"), Saying("more")}));
    const std::optional<::OutsideChange> change = ReadChange();
    ASSERT_TRUE(change);
    // The base is what this run saved last, not what its start read. A merge needs it to tell what
    // each side has changed since.
    EXPECT_EQ(Texts(change->base.notes), std::vector<std::string>{"ours"});
    EXPECT_FALSE(change->base.options->hideAll);
    EXPECT_EQ(Texts(change->theirs.notes), (std::vector<std::string>{"theirs", "more"}));
    EXPECT_TRUE(change->theirs.options->hideAll);
    EXPECT_FALSE(ReadChange()) << "a change is told once";

    // A file a sync engine moved away is no change; the next save brings it back.
    ASSERT_TRUE(wxRemoveFile(data.UserFile()));
    EXPECT_FALSE(ReadChange());
    ASSERT_TRUE(Save({Saying("back")})) << error;
    EXPECT_NE(ReadBytes(data.UserFile()).find("back"), std::string::npos);
    EXPECT_TRUE(warnings.empty());

    // A run that saves beside the file follows nothing.
    store->SaveBeside("new");
    ReplaceByRename(data.UserFile(), workedExample);
    EXPECT_FALSE(ReadChange());
}

TEST_F(DataFileStoreTest, AChangedFileThatIsNotWholeIsKeptBesideAndNotTaken)
{
    data.PlaceUserFile(workedExample);
    Load();
    const std::string whole = WriteDataFile({}, {Saying("first"), Saying("second")});
    // The file ends in "second" and a line break of two bytes. Four bytes fewer leave "seco",
    // which is shorter than the length written ahead of the text, so the file cannot pass as
    // whole.
    const std::string half = whole.substr(0, whole.size() - 4);
    // Written in place by a tool that does not rename, and read before it is done.
    WriteBytes(data.UserFile(), half);
    EXPECT_FALSE(ReadChange());
    ASSERT_EQ(warnings.size(), 1u);
    const wxString copy = Named(data.UserDir(), "norvale.bin.unreadable-");
    ASSERT_FALSE(copy.empty());
    EXPECT_NE(Told(warnings[0]).find(copy), wxNOT_FOUND) << Told(warnings[0]);
    EXPECT_EQ(ReadBytes(copy), half);

    warnings.clear();
    EXPECT_FALSE(ReadChange()) << "the same file is told of once";
    EXPECT_TRUE(warnings.empty());
    ASSERT_TRUE(Save({Saying("ours")})) << error;
    EXPECT_NE(ReadBytes(data.UserFile()).find("ours"), std::string::npos);
    EXPECT_EQ(ReadBytes(copy), half);
    // The save has put a whole file in place of the half one, so what lies there is the run's own
    // again.
    EXPECT_FALSE(ReadChange());
}

TEST_F(DataFileStoreTest, SyncEnginesConflictCopiesAreFoundAndNothingElseIsTouched)
{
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
    // Tests the rule on names alone first. The same table then supplies the files for the folder
    // below, so a new row is checked in both ways.
    for (const auto& name : names)
        EXPECT_EQ(IsConflictCopyName(name.name, "norvale.bin"), name.conflict) << name.name;

    data.PlaceUserFile(workedExample);
    Load();
    // Each file holds one note that says the file's own name, so the texts read back tell which
    // files were taken in.
    for (const auto& name : names)
        if (std::string(name.name) != "norvale.bin")
            WriteBytes(data.UserDir() + "/" + name.name, WriteDataFile({}, {Saying(name.name)}));
    // The name is that of a conflict copy but the content cannot be read, so Read() has to leave
    // it out and the file has to stay.
    WriteBytes(data.UserDir() + "/norvale (conflicted copy 2026-12-18 090000).bin", "damaged");
    const std::vector<wxString> before = Listing(data.UserDir());
    ConflictCopies conflictCopies(store->Folder(), store->Name());
    std::vector<ConflictCopy> copies = conflictCopies.Read(conflictCopies.Present());
    std::vector<std::string> texts;
    for (const ConflictCopy& copy : copies)
    {
        ASSERT_EQ(copy.content.notes.size(), 1u);
        EXPECT_FALSE(copy.cut);
        texts.push_back(copy.content.notes[0].text);
        // Takes the copy's file out of the folder once its notes have been used. The listing at
        // the end depends on this, as Read() alone removes nothing.
        conflictCopies.Settle(copy);
    }
    std::sort(texts.begin(), texts.end());
    // In byte order, to match the sorted texts: a space comes before a dot, "A" before "c", and
    // "2" before "a".
    const std::vector<wxString> found = {"norvale (Ann's conflicted copy 2026-12-17).bin",
                                         "norvale (conflicted copy 2026-12-17 101500).bin",
                                         "norvale (conflicted copy ann 2026-12-17 101500).bin",
                                         "norvale.sync-conflict-20261217-101500-ABCDEF7.bin"};
    EXPECT_EQ(texts, std::vector<std::string>(found.begin(), found.end()));
    std::vector<wxString> left = before;
    // Each name was written above and so is in the list. This has to stay true, as erase() must
    // not be given the end iterator that find() returns for a missing name.
    for (const wxString& name : found)
        left.erase(std::find(left.begin(), left.end(), name));
    EXPECT_EQ(Listing(data.UserDir()), left) << "a damaged copy and other files stay";
}

/// A synced folder reached through a link in place of the per-user data folder, as the README
/// has users set it up, and a file of the user's own outside it that a link may point at.
class SyncedFolderTest : public DataFileStoreTest
{
protected:
    void SetUp() override
    {
        DataFileStoreTest::SetUp();
        ASSERT_TRUE(MakeDirs(synced, 0700));
        ASSERT_TRUE(MakeDirs(data.Path() + "/home", 0700));
        // Only the parent of the per-user folder is made, since symlink() fails when its name is
        // already taken.
        ASSERT_TRUE(MakeDirs(data.Path() + "/BrightfoldNorvale", 0700));
        ASSERT_EQ(symlink(synced.utf8_string().c_str(), data.UserDir().utf8_string().c_str()), 0);
        WriteBytes(victim, "touch /tmp/never\n");
        chmod(victim.utf8_string().c_str(), 0644);
    }

    /// Puts a link to the user's file in place of the data file as a sync engine brings one:
    /// made beside it and renamed over it.
    void LinkRenamedIn() const
    {
        const std::string link = (synced + "/.t").utf8_string();
        ASSERT_EQ(symlink(victim.utf8_string().c_str(), link.c_str()), 0);
        // rename() moves the link itself and does not follow it, so the user's file is not touched
        // by this step.
        ASSERT_EQ(rename(link.c_str(), (synced + "/norvale.bin").utf8_string().c_str()), 0);
    }

    /// Whether the user's file and its folder are as they were.
    void ExpectVictimUntouched() const
    {
        EXPECT_EQ(ReadBytes(victim), "touch /tmp/never\n");
        EXPECT_EQ(FileMode(victim), 0644);
        // Comparing the folder as well catches a backup, a kept copy or a temporary file written
        // beside the link's target, which the checks of the file alone would miss.
        EXPECT_EQ(Listing(wxFileName(victim).GetPath()), victimFolder);
    }

    // Set up after the base class, so data already has its path when these initializers use it.
    wxString synced = data.Path() + "/Sync/Norvale";
    wxString victim = data.Path() + "/home/.bashrc";
    const std::vector<wxString> victimFolder{".bashrc"};
};

TEST_F(SyncedFolderTest, ALinkThatComesInPlaceOfTheDataFileIsNeverFollowedAndASaveReplacesIt)
{
    WriteBytes(synced + "/norvale.bin", workedExample);
    const std::vector<StoredNote> notes = Load().notes;
    ASSERT_EQ(notes.size(), 1u);

    LinkRenamedIn();
    // Calls the store directly because ReadChange() would drop this flag.
    bool replaceDue = false;
    EXPECT_FALSE(store->ReadOutsideChange(warnings, replaceDue));
    EXPECT_TRUE(replaceDue) << "a save must take the link's place at once";
    EXPECT_TRUE(warnings.empty());
    ExpectVictimUntouched();

    ASSERT_TRUE(Save(notes)) << error;
    const wxString dataFile = synced + "/norvale.bin";
    EXPECT_FALSE(wxFileName(dataFile).Exists(wxFILE_EXISTS_SYMLINK | wxFILE_EXISTS_NO_FOLLOW));
    // These are the notes the start read. The link had no notes to offer, so nothing is displaced
    // and the user hears of it only through the notice checked below.
    EXPECT_EQ(Texts(ReadDataFile(ReadBytes(dataFile)).notes),
              std::vector<std::string>{"Hello\nworld"});
    EXPECT_FALSE(displaced);
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_TRUE(Told(warnings[0]).StartsWith("LinkReplaced:")) << Told(warnings[0]);
    ExpectVictimUntouched();
    // The first save of the run leaves a backup even though the link had already taken the place
    // of the file the start read.
    EXPECT_EQ(Listing(synced),
              (std::vector<wxString>{"norvale.bin", "norvale.bin.bak"}));
}

TEST_F(SyncedFolderTest, ALinkFoundAtTheStartIsFollowedOnlyWhereTheUserMadeIt)
{
    // In the synced folder a sync engine may have made it: not read, never saved over.
    LinkRenamedIn();
    Loaded loaded = Load();
    EXPECT_TRUE(loaded.notes.empty());
    ASSERT_EQ(loaded.warnings.size(), 1u);
    EXPECT_TRUE(Told(loaded.warnings[0]).Contains("symbolic link")) << Told(loaded.warnings[0]);
    ASSERT_TRUE(Save({Saying("made meanwhile")})) << error;
    const wxString run = Named(synced, "norvale.bin.new-");
    ASSERT_FALSE(run.empty());
    EXPECT_TRUE(Told(loaded.warnings[0]).Contains(run)) << Told(loaded.warnings[0]);
    EXPECT_TRUE(wxFileName(synced + "/norvale.bin")
                    .Exists(wxFILE_EXISTS_SYMLINK | wxFILE_EXISTS_NO_FOLLOW));
    ExpectVictimUntouched();

    // In the per-user folder itself only the user makes links: the README's second setup.
    store.reset();
    ASSERT_EQ(unlink(data.UserDir().utf8_string().c_str()), 0);
    ASSERT_TRUE(MakeDirs(data.UserDir(), 0700));
    WriteBytes(synced + "/notes.bin", workedExample);
    ASSERT_EQ(symlink((synced + "/notes.bin").utf8_string().c_str(),
                      data.UserFile().utf8_string().c_str()),
              0);
    loaded = Load();
    EXPECT_EQ(loaded.notes.size(), 1u);
    EXPECT_TRUE(loaded.warnings.empty());
    // The store gives the link's target as its path, not the link.
    EXPECT_EQ(store->DataFilePath(), synced + "/notes.bin");
}

TEST_F(SyncedFolderTest, TheFolderIsHeldSoALinkPointedElsewhereLeadsNoSaveThere)
{
    WriteBytes(synced + "/norvale.bin", workedExample);
    const std::vector<StoredNote> notes = Load().notes;
    // The data folder's link is pointed at a folder another Norvale holds.
    const wxString other = data.Path() + "/Other";
    ASSERT_TRUE(MakeDirs(other, 0700));
    WriteBytes(other + "/norvale.bin", "another run's notes");
    ASSERT_EQ(unlink(data.UserDir().utf8_string().c_str()), 0);
    ASSERT_EQ(symlink(other.utf8_string().c_str(), data.UserDir().utf8_string().c_str()), 0);

    // The per-user path now leads to the other folder, but the store works from the folder it
    // opened at the claim, so the save still lands in the synced one.
    ASSERT_TRUE(Save({Saying("still here")})) << error;
    EXPECT_EQ(Texts(ReadDataFile(ReadBytes(synced + "/norvale.bin")).notes),
              std::vector<std::string>{"still here"});
    EXPECT_EQ(Listing(other), std::vector<wxString>{"norvale.bin"});
    EXPECT_EQ(ReadBytes(other + "/norvale.bin"), "another run's notes");
}

TEST_F(DataFileStoreTest, AVersionThatComesWhileASaveIsWrittenIsSwappedOutAndNotLost)
{
    data.PlaceUserFile(WriteDataFile({}, {Saying("base")}));
    Load();
    const std::string theirs = WriteDataFile({}, {Saying("base"), Saying("from afar")});
    const std::string half = theirs.substr(0, theirs.size() - 5);
    const wxString linkTarget = data.Path() + "/elsewhere";
    WriteBytes(linkTarget, "not notes");
    const struct
    {
        const char* name;
        // Run through the store's beforeSwap while the save is under way, so the file changes
        // after the save has begun and before its result is in place.
        std::function<void()> arrives;
        std::vector<std::string> displacedTexts; ///< empty: nothing to merge
        wxString told;                           ///< what the notice says, if any
        const char* keptAs;                      ///< the kept copy's kind, if any
    } cases[] = {
        {"a whole version",
         [&] { ReplaceByRename(data.UserFile(), theirs); },
         {"base", "from afar"},
         {},
         nullptr},
        {"half a version",
         [&] { ReplaceByRename(data.UserFile(), half); },
         {},
         "ChangedWhileSaving: path " + data.UserFile() + ", reason ''",
         "norvale.bin.unreadable-"},
        {"a link",
         [&]
         {
             const wxString link = data.UserDir() + "/.t";
             ASSERT_EQ(symlink(linkTarget.utf8_string().c_str(), link.utf8_string().c_str()), 0);
             ASSERT_EQ(rename(link.utf8_string().c_str(), data.UserFile().utf8_string().c_str()),
                       0);
         },
         {},
         "LinkReplaced:",
         nullptr},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        warnings.clear();
        // All rounds share one store, and each finds the file that the one before it saved: "base"
        // alone in the first, then "base" and "ours".
        store->beforeSwap = c.arrives;
        ASSERT_TRUE(Save({Saying("base"), Saying("ours")})) << error;
        // Taken out again because the store outlives this test's local variables, which the
        // function refers to.
        store->beforeSwap = nullptr;
        EXPECT_EQ(Texts(ReadDataFile(ReadBytes(data.UserFile())).notes),
                  (std::vector<std::string>{"base", "ours"}));
        if (c.displacedTexts.empty())
            EXPECT_FALSE(displaced);
        else
        {
            ASSERT_TRUE(displaced);
            EXPECT_EQ(Texts(displaced->theirs.notes), c.displacedTexts);
            // Merged against the version the save was based on, both changes stay.
            std::vector<StoredNote> merged;
            // "ours" and "from afar" are both missing from the base, so each counts as added by
            // its side and neither as deleted by the other. The result keeps the save's notes
            // first and then adds the one from outside.
            for (const MergedNote& note :
                 MergeNotes(displaced->base.notes, {Saying("base"), Saying("ours")},
                            displaced->theirs.notes))
                merged.push_back(note.note);
            EXPECT_EQ(Texts(merged), (std::vector<std::string>{"base", "ours", "from afar"}));
        }
        if (!c.told.empty())
        {
            ASSERT_EQ(warnings.size(), 1u);
            EXPECT_TRUE(Told(warnings[0]).Contains(c.told)) << Told(warnings[0]);
        }
        else
            EXPECT_TRUE(warnings.empty());
        if (c.keptAs)
        {
            const wxString kept = Named(data.UserDir(), c.keptAs);
            ASSERT_FALSE(kept.empty());
            EXPECT_EQ(ReadBytes(kept), half);
            EXPECT_TRUE(Told(warnings[0]).Contains(kept)) << Told(warnings[0]);
            // Removed so that no later round can take this copy for its own.
            ASSERT_TRUE(wxRemoveFile(kept));
        }
        EXPECT_EQ(ReadBytes(linkTarget), "not notes");
        EXPECT_EQ(AllNamed(data.UserDir(), ".norvale.bin."), std::vector<wxString>{})
            << "the save's own file is gone";
        // The version the save replaced was looked at: nothing is told of again.
        EXPECT_FALSE(ReadChange());
    }
}

TEST_F(DataFileStoreTest, KeptCopiesNeverTakeEachOthersPlaceAndTheBackupIsTheStartsFile)
{
    data.PlaceUserFile(workedExample);
    Load();
    // Two versions that cannot be read, within one second.
    const std::string first = "1\r\n0\r\nSans,10,0,0,0,0\r\n0,0,0\r\n1,2,3";
    const std::string second = "1\r\n0\r\nSans,10,0,0,0,0";
    ReplaceByRename(data.UserFile(), first);
    EXPECT_FALSE(ReadChange());
    ReplaceByRename(data.UserFile(), second);
    EXPECT_FALSE(ReadChange());
    const std::vector<wxString> kept = AllNamed(data.UserDir(), "norvale.bin.unreadable-");
    // A name built from the time in seconds alone would be the same for both, and the second copy
    // would replace the first.
    ASSERT_EQ(kept.size(), 2u);
    std::vector<std::string> keptBytes = {ReadBytes(data.UserDir() + "/" + kept[0]),
                                          ReadBytes(data.UserDir() + "/" + kept[1])};
    std::sort(keptBytes.begin(), keptBytes.end());
    // The second version is the beginning of the first, and a string sorts after its own
    // beginning, hence this order.
    EXPECT_EQ(keptBytes, (std::vector<std::string>{second, first}));
    ASSERT_EQ(warnings.size(), 2u);
    EXPECT_NE(warnings[0].copy, warnings[1].copy) << "each message names its own copy";

    ASSERT_TRUE(Save({Saying("ours")})) << error;
    EXPECT_EQ(ReadBytes(data.UserFile() + ".bak"), workedExample)
        << "the backup is the file as the start found it, not a version that came since";
}

TEST_F(DataFileStoreTest, AFileWithMoreNotesThanShownShowsTheFirstAndIsKeptWhole)
{
    std::vector<StoredNote> notes;
    // Counts up to and including the limit, which makes one note too many. The last one is left
    // out when the file is read, so the last note shown carries the limit less one.
    for (std::size_t i = 0; i <= largestNoteCount; ++i)
        notes.push_back(Saying("note " + std::to_string(i)));
    const std::string bytes = WriteDataFile({}, notes);
    data.PlaceUserFile(bytes);
    const Loaded loaded = Load();
    EXPECT_EQ(loaded.notes.size(), largestNoteCount);
    EXPECT_EQ(loaded.notes.back().text, "note " + std::to_string(largestNoteCount - 1));
    ASSERT_EQ(loaded.warnings.size(), 1u);
    const wxString kept = Named(data.UserDir(), "norvale.bin.whole-");
    ASSERT_FALSE(kept.empty());
    EXPECT_TRUE(Told(loaded.warnings[0]).Contains(kept)) << Told(loaded.warnings[0]);
    EXPECT_EQ(ReadBytes(kept), bytes);
}

TEST_F(DataFileStoreTest, AConflictCopyIsReadOnceUnlessItChangesAndACutOneIsKeptWhole)
{
    data.PlaceUserFile(workedExample);
    Load();
    ConflictCopies conflictCopies(store->Folder(), store->Name());
    const wxString damaged = data.UserDir() + "/norvale.sync-conflict-20261218-101500-AAAAAAA.bin";
    WriteBytes(damaged, "1\r\n0\r\nSans,10,0,0,0,0\r\n0,0,0\r\n1,2");
    EXPECT_TRUE(conflictCopies.Read(conflictCopies.Present()).empty());
    // Made readable behind Norvale's back with its size and time kept: judged already, so not
    // read again.
    struct stat before;
    ASSERT_EQ(stat(damaged.utf8_string().c_str(), &before), 0);
    const std::string readable = WriteDataFile({}, {});
    // Spaces fill the readable file up to the size of the damaged one. The damaged text must not
    // be the shorter of the two, since the subtraction is unsigned and would wrap to a huge count.
    std::string sameSize = readable + std::string(before.st_size - readable.size(), ' ');
    {
        // "r+" writes over the bytes in place. "w" would empty the file first, and a rename would
        // bring a new one, which is the case tested further down.
        FILE* file = fopen(damaged.utf8_string().c_str(), "r+");
        ASSERT_NE(file, nullptr);
        fwrite(sameSize.data(), 1, sameSize.size(), file);
        fclose(file);
    }
    // Access time first, then modification time, the order utimensat() expects. The write has
    // moved the modification time, so it has to be put back for the file to look unchanged.
    const timespec times[2] = {before.st_atim, before.st_mtim};
    ASSERT_EQ(utimensat(AT_FDCWD, damaged.utf8_string().c_str(), times, 0), 0);
    EXPECT_TRUE(conflictCopies.Read(conflictCopies.Present()).empty());
    // Changed as a sync engine changes it, it is read again.
    ReplaceByRename(damaged, readable);
    EXPECT_EQ(conflictCopies.Read(conflictCopies.Present()).size(), 1u);

    // A note longer than a note holds: taken in cut, and the copy kept whole.
    const std::string longText(largestNoteText + 100, 'x');
    const wxString longCopy = data.UserDir() + "/norvale (conflicted copy 2026-12-18 101500).bin";
    const std::string longBytes = WriteDataFile({}, {Saying(longText)});
    WriteBytes(longCopy, longBytes);
    std::vector<ConflictCopy> copies =
        conflictCopies.Read({"norvale (conflicted copy 2026-12-18 101500).bin"});
    ASSERT_EQ(copies.size(), 1u);
    EXPECT_TRUE(copies[0].cut);
    ASSERT_EQ(copies[0].content.notes.size(), 1u);
    // The file holds 100 characters more than this; the note taken in stops at the limit.
    EXPECT_EQ(copies[0].content.notes[0].text.size(), largestNoteText);
    // For a cut copy this returns the path where the whole file was kept. The copy's old name is
    // gone, so it is not found as a conflict copy again.
    const std::string whole = conflictCopies.Settle(copies[0]);
    EXPECT_FALSE(wxFileExists(longCopy));
    ASSERT_FALSE(whole.empty());
    EXPECT_EQ(ReadBytes(wxString::FromUTF8(whole)), longBytes);
}

TEST_F(DataFileStoreTest, NotesThatCannotBeSavedAtTheEndAreKeptBesideOrInTheStateFolder)
{
    TempDir stateHome;
    wxSetEnv("XDG_STATE_HOME", stateHome.Path());
    data.PlaceUserFile(workedExample);
    Load();
    std::string keepError;
    // Returns the path of the file it wrote, or an empty string when it could not keep the notes.
    // The data folder is tried first, and the state folder only when that fails.
    const std::string beside = store->KeepElsewhere({}, {Saying("kept beside")}, keepError);
    ASSERT_FALSE(beside.empty()) << keepError;
    EXPECT_TRUE(wxString::FromUTF8(beside).StartsWith(data.UserDir() + "/norvale.bin.new-"));
    EXPECT_NE(ReadBytes(wxString::FromUTF8(beside)).find("kept beside"), std::string::npos);

    // The data folder refuses new files.
    chmod(data.UserDir().utf8_string().c_str(), 0500);
    {
        // The folder's mode 0500 lets its owner read it but add nothing. Root would pass over
        // that, so the override is dropped here too.
        WithoutReadOverride asAUser;
        const std::string elsewhere =
            store->KeepElsewhere({}, {Saying("kept elsewhere")}, keepError);
        ASSERT_FALSE(elsewhere.empty()) << keepError;
        EXPECT_TRUE(wxString::FromUTF8(elsewhere).StartsWith(stateHome.Path() +
                                                             "/norvale/norvale.bin.new-"))
            << elsewhere;
        EXPECT_NE(ReadBytes(wxString::FromUTF8(elsewhere)).find("kept elsewhere"),
                  std::string::npos);
        EXPECT_EQ(FileMode(wxString::FromUTF8(elsewhere)), 0600);
        EXPECT_EQ(FileMode(stateHome.Path() + "/norvale"), 0700);
    }
    // Deleting a file takes write permission on its folder, so the mode has to be restored before
    // the temporary data home is cleaned up.
    chmod(data.UserDir().utf8_string().c_str(), 0700);
    // The environment belongs to the whole process, and a later test must not be led to a state
    // folder that is gone.
    wxUnsetEnv("XDG_STATE_HOME");
}
} // namespace

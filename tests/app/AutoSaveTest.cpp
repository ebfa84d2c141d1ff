#include "app/AutoSave.h"

#include "PrivateStore.h"
#include "app/MainApp.h"
#include "note/Note.h"
#include "note/NoteTextCtrl.h"
#include "storage/DataFile.h"

#include "GuiTest.h"
#include "ScreenTest.h"
#include "StoredFiles.h"

#include <gtest/gtest.h>
#include <wx/clipbrd.h>
#include <wx/dataobj.h>

namespace
{
constexpr int hour = 3600 * 1000;
} // namespace

TEST(AutoSaveTest, SavesOnceChangesPauseAndNotAgainUntilTheNextChange)
{
    int saves = 0;
    AutoSave autoSave([&] { ++saves; }, 50, hour);
    EXPECT_FALSE(autoSave.IsPending());
    autoSave.Changed();
    autoSave.Changed();
    EXPECT_TRUE(autoSave.IsPending());
    ASSERT_TRUE(WaitFor("a save", [&] { return saves > 0; }));
    EXPECT_EQ(1, saves);
    EXPECT_FALSE(autoSave.IsPending());
}

TEST(AutoSaveTest, SteadyChangesAreSavedWithoutAPause)
{
    int saves = 0;
    AutoSave autoSave([&] { ++saves; }, hour, 100);
    // Every turn of the wait is a change, so the quiet moment never comes.
    ASSERT_TRUE(WaitFor(
        "a save while changes keep coming",
        [&]
        {
            autoSave.Changed();
            return saves > 0;
        },
        5000));
    EXPECT_EQ(1, saves);
}

TEST(AutoSaveTest, CancelLeavesNothingPending)
{
    int saves = 0;
    AutoSave autoSave([&] { ++saves; }, hour, hour);
    autoSave.Changed();
    autoSave.Cancel();
    EXPECT_FALSE(autoSave.IsPending());
    EXPECT_EQ(0, saves);
}

TEST(AutoSaveTest, TypingIntoAShownNoteReachesTheFileWhileTheNoteStaysActive)
{
    PrivateStore store;
    MainApp& app = wxGetApp();
    // A short pause, so that the test need not wait seconds for it.
    app.delays.autoSaveQuietMs = 100;
    Note* note = new Note();
    app.AddNote(note);
    ShowOnScreen(note);
    ASSERT_TRUE(wxTheClipboard->Open());
    wxTheClipboard->SetData(new wxTextDataObject("typed"));
    wxTheClipboard->Close();
    note->textCtrl->Paste();

    // Nothing deactivates the note, so only the pause after typing can save it.
    EXPECT_TRUE(WaitFor(
        "the data file to be written", [&] { return !ReadBytes(store.Path()).empty(); }, 15000));
    const StoredData saved = ReadDataFile(ReadBytes(store.Path()));
    ASSERT_EQ(1u, saved.notes.size());
    EXPECT_EQ("typed", saved.notes[0].text);
    // Only leaving the note clears the flag.
    EXPECT_TRUE(note->IsDirty());
    EXPECT_FALSE(app.IsAutoSavePending());

    // The text the program writes back for a new font or word wrap is no typing to save.
    note->SetWordWrap(false);
    note->SetFontData(note->GetFontData());
    EXPECT_EQ("typed", note->GetText());
    EXPECT_FALSE(app.IsAutoSavePending());

    note->Destroy();
    app.notes.clear();
    Flush();
}

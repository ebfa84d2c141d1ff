/*
 * Exercises the running application object on real note windows: hiding and showing, defaults for
 * new notes, the list of notes, the end of a session and the handling of exceptions. The tests
 * share the one MainApp of the process, so the fixture must put its list and flags back after each
 * of them. Windows are destroyed in two steps, a request and a later turn of the event loop, which
 * is why the list is cleared before the events are flushed.
 */
#include "app/MainApp.h"
#include "note/Note.h"
#include "note/NoteTextCtrl.h"

#include "GuiTest.h"
#include "MessageBoxes.h"
#include "PrivateStore.h"
#include "ScreenTest.h"
#include "StoredFiles.h"
#include "WarningLog.h"

#include <gtest/gtest.h>
#include <wx/clipbrd.h>
#include <wx/log.h>

#include <stdexcept>

namespace
{
class MainAppTest : public testing::Test
{
protected:
    void TearDown() override
    {
        // Destroy() only schedules a frame's deletion, so the list is emptied before Flush() lets
        // the windows go and no entry outlives its note.
        for (Note* note : app.notes)
            note->Destroy();
        app.notes.clear();
        app.hideAll = false;
        // A test may have left the application closing, which would make the next test's end of
        // session do nothing.
        ReopenApp();
        Flush();
    }

    Note* Add()
    {
        Note* note = new Note();
        app.AddNote(note);
        // Mapped for real: a map event arriving after a quick Hide() shows the frame again.
        ShowOnScreen(note);
        return note;
    }

    MainApp& app = wxGetApp();
};

} // namespace

TEST_F(MainAppTest, NewNoteWhileHiddenShowsEveryNoteAndTheNewOneInFront)
{
    Note* first = Add();
    Note* second = Add();
    app.ToggleHideAll();
    EXPECT_TRUE(app.hideAll);
    EXPECT_FALSE(first->IsShown());
    EXPECT_FALSE(second->IsShown());

    // Values unlike the start-up defaults, so the new note can match them only by taking them from
    // the application.
    app.defaultFont = wxFont(wxFontInfo(15).FaceName("Serif"));
    app.defaultTextColour = wxColour(0, 0, 200);
    app.NewNote();
    EXPECT_FALSE(app.hideAll);
    ASSERT_EQ(3u, app.notes.size());
    Note* created = app.notes.back();
    EXPECT_TRUE(first->IsShown());
    EXPECT_TRUE(second->IsShown());
    EXPECT_TRUE(created->IsShown());
    EXPECT_EQ(15, created->GetFontData().GetInitialFont().GetPointSize());
    EXPECT_EQ(wxColour(0, 0, 200), created->GetFontData().GetColour());
    EXPECT_EQ("", created->GetText());
}

TEST_F(MainAppTest, StartUpDefaultsAreTheToolkitsSwissFontInBlack)
{
    // The start names the face itself rather than have wx look the family up.
    struct Defaults : MainApp
    {
        // SetDefaultOptions is not public. Naming it through the derived struct passes the access
        // check, yet the pointer's type is that of a MainApp member, so it can be called on the
        // real application, which is no Defaults.
        static void Set(MainApp& app) { (app.*&Defaults::SetDefaultOptions)(); }
    };
    // Each value starts out different from the expected one, so a setting left untouched fails the
    // test.
    app.hideAll = true;
    app.defaultFont = wxFont(wxFontInfo(15).FaceName("Serif").Bold());
    app.defaultTextColour = wxColour(0, 0, 200);
    Defaults::Set(app);
    const wxFont swiss(10, wxFONTFAMILY_SWISS, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_NORMAL, false,
                       wxEmptyString);
    // The native description holds face, size, style and weight in one string, so a font still
    // bold or at 15 points differs.
    EXPECT_EQ(swiss.GetNativeFontInfoDesc(), app.defaultFont.GetNativeFontInfoDesc());
    EXPECT_EQ(wxColour(0, 0, 0), app.defaultTextColour);
    EXPECT_FALSE(app.hideAll);
}

TEST_F(MainAppTest, RemoveNoteKeepsTheOrderAndIgnoresStrangers)
{
    Note* a = Add();
    Note* b = Add();
    Note* c = Add();
    Note* stranger = new Note();
    app.RemoveNote(stranger);
    EXPECT_EQ((std::vector<Note*>{a, b, c}), app.notes);
    app.RemoveNote(b);
    EXPECT_EQ((std::vector<Note*>{a, c}), app.notes);
    // It never entered the list, so the fixture would not destroy it.
    stranger->Destroy();
}

TEST_F(MainAppTest, RaisingNeverShowsHiddenNotes)
{
    Note* shown = Add();
    Note* hidden = Add();
    hidden->Hide();
    app.RaiseAllNotes();
    Flush();
    EXPECT_TRUE(shown->IsShown());
    EXPECT_FALSE(hidden->IsShown());
}

TEST_F(MainAppTest, OnTopStyleFollowsEachNotesOption)
{
    Note* a = Add();
    Note* b = Add();
    b->SetOnTop(true);
    EXPECT_FALSE(a->HasFlag(wxSTAY_ON_TOP));
    EXPECT_TRUE(b->HasFlag(wxSTAY_ON_TOP));
    a->SetOnTop(true);
    b->SetOnTop(false);
    // Switching the on-top flag must leave the other style bits as they were, whichever way it was
    // switched.
    for (Note* note : {a, b})
    {
        EXPECT_TRUE(note->HasFlag(wxNO_BORDER));
        EXPECT_TRUE(note->HasFlag(wxFRAME_NO_TASKBAR));
    }
    EXPECT_TRUE(a->HasFlag(wxSTAY_ON_TOP));
    EXPECT_FALSE(b->HasFlag(wxSTAY_ON_TOP));
}

TEST_F(MainAppTest, EndOfSessionAfterTheTeardownDoesNothing)
{
    Note* early = Add();
    app.DestroyAllNotes();
    EXPECT_TRUE(app.IsClosing());
    EXPECT_TRUE(app.IsScheduledForDestruction(early));
    EXPECT_EQ(1u, app.notes.size()); // the entries stay until the windows are gone
    app.notes.clear();
    Flush();

    Note* late = Add();
    // The application still counts as closing, so this event must leave the new note alone.
    wxCloseEvent endSession(wxEVT_END_SESSION);
    app.OnEndSession(endSession);
    EXPECT_FALSE(app.IsScheduledForDestruction(late));

    // Once reopened, the same event does schedule the note, which shows that the closing state
    // alone held it back before.
    ReopenApp();
    app.OnEndSession(endSession);
    EXPECT_TRUE(app.IsScheduledForDestruction(late));
    // The note is already scheduled for destruction; emptying the list keeps the fixture from
    // destroying it a second time.
    app.notes.clear();
}

TEST_F(MainAppTest, AnUnhandledExceptionOfAnyTypeIsToldUnderOurNameOnceTheNotesAreSaved)
{
    PrivateStore store;
    Note* note = Add();
    ASSERT_TRUE(wxTheClipboard->Open());
    wxTheClipboard->SetData(new wxTextDataObject("typed just before the fault"));
    wxTheClipboard->Close();
    note->textCtrl->Paste();
    std::vector<std::string> filesThen;
    // Reads the data file at the moment each box comes up, so filesThen[i] is what was on disk
    // when boxes.shown[i] appeared.
    MessageBoxes boxes(wxID_OK, [&] { filesThen.push_back(ReadBytes(store.Path())); });
    const auto thrown = [&](const std::function<void()>& fault)
    {
        try
        {
            fault();
        }
        catch (...)
        {
            // The handler takes no argument and can reach the exception only while it is being
            // handled, so the call must stay inside the catch block.
            app.OnUnhandledException();
        }
    };
    thrown([] { throw std::runtime_error("the disk went away"); });
    // A double has no message to quote, so only the general text is expected in the second box.
    thrown([] { throw 2.5; });
    ASSERT_EQ(2u, boxes.shown.size());
    for (size_t i = 0; i < boxes.shown.size(); ++i)
    {
        const MessageBoxes::Shown& box = boxes.shown[i];
        EXPECT_EQ("Norvale", box.caption);
        EXPECT_TRUE(box.message.StartsWith("Unhandled exception caught, program will terminate."))
            << box.message;
        EXPECT_NE(std::string::npos, filesThen[i].find("typed just before the fault"))
            << "the notes are saved before the box";
    }
    EXPECT_TRUE(boxes.shown[0].message.Contains("the disk went away")) << boxes.shown[0].message;
}

TEST_F(MainAppTest, AnIntThrownByAHandlerIsLoggedAndTheLoopGoesOn)
{
    WarningLog log;
    wxLog* previous = wxLog::SetActiveTarget(&log);
    bool goOn = false;
    try
    {
        throw 7;
    }
    catch (...)
    {
        goOn = app.OnExceptionInMainLoop();
    }
    // Pending messages must reach the local log while it is still the active target; it is then
    // replaced before it goes out of scope.
    wxLog::FlushActive();
    wxLog::SetActiveTarget(previous);
    EXPECT_TRUE(goOn);
    EXPECT_EQ(std::vector<wxString>{"Caught an int 7 in App."}, log.warnings);
}

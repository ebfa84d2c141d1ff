/*
 * Drives the real All Notes window inside the running application and checks its rows, count text
 * and selection against the application's notes. A test adds notes through the fixture, opens the
 * window, then feeds it searches and made-up key events, which run their handlers before the next
 * line. Message boxes and choice dialogs are answered by hook objects that live for one block, so
 * a block covers one question and its answer. The application object is shared by the tests, so
 * the teardown has to empty it again.
 */
#include "app/AllNotesWindow.h"
#include "app/MainApp.h"
#include "app/NoteWindows.h"
#include "note/Note.h"
#include "note/NoteTextCtrl.h"

#include "GuiTest.h"
#include "MessageBoxes.h"
#include "PrivateStore.h"
#include "ScreenTest.h"
#include "StoredFiles.h"

#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/choicdlg.h>
#include <wx/dataview.h>
#include <wx/filename.h>
#include <wx/listbox.h>
#include <wx/modalhook.h>
#include <wx/msgdlg.h>
#include <wx/srchctrl.h>

namespace
{
// The fixture is made anew for each test but the application behind it is not: notes, Hide All and
// an open window would carry over into the next test without TearDown.
class AllNotesWindowTest : public testing::Test
{
protected:
    // Takes the window down before the notes it lists, then empties the list and turns Hide All
    // off, and lets pending events run last so that deferred deletions finish inside this test.
    void TearDown() override
    {
        if (AllNotesWindow* window = Window())
            window->Destroy();
        for (Note* note : app.notes)
            note->Destroy();
        // Emptied only after the loop, which needs the pointers to destroy the notes.
        app.notes.clear();
        app.hideAll = false;
        Flush();
    }

    // The note is handed to the application before it gets its text, so it has an id by the time a
    // test calls IdOf. The returned pointer stays the application's: TearDown destroys whatever is
    // still in app.notes.
    Note* Add(const char* text)
    {
        Note* note = new Note();
        app.AddNote(note);
        ShowOnScreen(note);
        note->SetText(wxString::FromUTF8(text));
        return note;
    }

    // The note must be one the application still knows, since the result of the lookup is
    // dereferenced unchecked. Tests that delete a note therefore take its id beforehand.
    NoteId IdOf(const Note* note) const { return *app.Windows().IdOf(note); }

    /// The open All Notes window, if any.
    static AllNotesWindow* Window()
    {
        // A closed top-level window stays in wxTopLevelWindows until wx really deletes it, so one
        // that is being deleted counts as gone.
        for (wxWindow* window : wxTopLevelWindows)
            if (auto* found = dynamic_cast<AllNotesWindow*>(window);
                found != nullptr && !found->IsBeingDeleted())
                return found;
        return nullptr;
    }

    // Goes through the application's own command rather than constructing the window. It throws
    // instead of returning null, so callers can use the reference at once.
    static AllNotesWindow& Open()
    {
        wxGetApp().ShowAllNotes();
        AllNotesWindow* window = Window();
        if (window == nullptr)
            throw std::runtime_error("no All Notes window");
        return *window;
    }

    /// A key as the window hears it first, coming from `from`.
    static void Key(wxWindow& window, wxWindow* from, int code, int modifiers = wxMOD_NONE)
    {
        // The event goes straight to the window's handlers, so the test does not depend on which
        // control has the real keyboard focus. The event object is what tells a key in the search
        // field from one in the list.
        wxKeyEvent key(wxEVT_CHAR_HOOK);
        key.m_keyCode = code;
        // Control is the one modifier passed on; others in `modifiers` are dropped.
        key.m_controlDown = (modifiers & wxMOD_CONTROL) != 0;
        key.SetEventObject(from);
        window.ProcessWindowEvent(key);
    }

    // Looks at direct children only and gives null when there is no list.
    static wxDataViewCtrl* List(AllNotesWindow& window)
    {
        for (wxWindow* child : window.GetChildren())
            if (auto* list = dynamic_cast<wxDataViewCtrl*>(child))
                return list;
        return nullptr;
    }

    static wxSearchCtrl* Field(AllNotesWindow& window)
    {
        for (wxWindow* child : window.GetChildren())
            if (auto* field = dynamic_cast<wxSearchCtrl*>(child))
                return field;
        return nullptr;
    }

    MainApp& app = wxGetApp();
};

/// Chooses the first choice that starts with `choice` in every choice dialog and answers every
/// message box with OK, keeping what each showed.
class ChoosesAndAnswers : public wxModalDialogHook
{
public:
    // The hook works from construction to destruction, so the block around the object decides
    // which dialogs it answers.
    explicit ChoosesAndAnswers(wxString choice) : choice(std::move(choice)) { Register(); }
    ~ChoosesAndAnswers() override { Unregister(); }

    std::vector<wxString> choices;
    std::vector<wxString> messages;

protected:
    // A result other than wxID_NONE keeps the dialog from appearing and becomes what its ShowModal
    // returns, so no test waits for a person. Dialogs of other kinds get wxID_NONE and open
    // normally.
    int Enter(wxDialog* dialog) override
    {
        if (auto* box = dynamic_cast<wxMessageDialog*>(dialog))
        {
            messages.push_back(box->GetMessage());
            return wxID_OK;
        }
        auto* list = dynamic_cast<wxSingleChoiceDialog*>(dialog);
        if (list == nullptr)
            return wxID_NONE;
        for (wxWindow* child : list->GetChildren())
            if (auto* box = dynamic_cast<wxListBox*>(child))
                for (unsigned i = 0; i < box->GetCount(); ++i)
                    choices.push_back(box->GetString(i));
        // An index into `choices` is also the row in the dialog only while `choices` holds a
        // single dialog's entries. The tests make a new hook for each press of the button, which
        // keeps the two in step.
        for (std::size_t i = 0; i < choices.size(); ++i)
            if (choices[i].StartsWith(choice))
            {
                list->SetSelection(static_cast<int>(i));
                return wxID_OK;
            }
        // No entry fits: the dialog is cancelled, and `choices` still tells the test what was
        // offered.
        return wxID_CANCEL;
    }
    void Exit(wxDialog*) override {}

private:
    wxString choice;
};
} // namespace

TEST_F(AllNotesWindowTest, ListsEveryNoteFiltersAsTheUserTypesAndFollowsTheNotes)
{
    Note* shopping = Add("Shopping\nmilk\neggs");
    // The first line is blank and the second padded, so the title must come from the first line
    // with text, trimmed to "Wifi".
    Note* wifi = Add("\n  Wifi  \nThe password is Caf\u00e9-42");
    Note* empty = Add("");
    AllNotesWindow& window = Open();
    EXPECT_EQ(window.GetTitle(), "All Notes");
    EXPECT_EQ(window.Rows(), (std::vector<NoteId>{IdOf(shopping), IdOf(wifi), IdOf(empty)}));
    EXPECT_EQ(window.CountText(), "3 notes");
    EXPECT_EQ(window.RowText(IdOf(shopping)), "<b>Shopping</b>\n<small>milk</small>");
    EXPECT_EQ(window.RowText(IdOf(empty)), "<i>(empty note)</i>\n<small></small>");

    // Finds "Café-42" although the search has no accent and a space where the text has a hyphen.
    window.Search("cafe 42");
    EXPECT_EQ(window.Rows(), std::vector<NoteId>{IdOf(wifi)});
    EXPECT_EQ(window.CountText(), "1 of 3 notes");
    EXPECT_EQ(window.RowText(IdOf(wifi)),
              wxString::FromUTF8("<b>Wifi</b>\n<small>The password is Caf\u00e9-42</small>"));

    // Up and Down move through the rows while the keyboard stays in the field.
    window.Search("");
    EXPECT_EQ(window.Rows().size(), 3u);
    // The narrower search had left Wifi as the single row; clearing it brings back three rows with
    // the selection still on the second.
    EXPECT_EQ(window.Selected(), IdOf(wifi)) << "the selected note stays selected";
    Key(window, Field(window), WXK_DOWN);
    EXPECT_EQ(window.Selected(), IdOf(empty));
    Key(window, Field(window), WXK_DOWN);
    EXPECT_EQ(window.Selected(), IdOf(empty)) << "the last row stays selected";
    Key(window, Field(window), WXK_HOME);
    EXPECT_EQ(window.Selected(), IdOf(shopping));

    // Typed into, made and deleted: the rows follow.
    window.Search("bread");
    EXPECT_TRUE(window.Rows().empty());
    shopping->textCtrl->SetInsertionPointEnd();
    shopping->textCtrl->InsertPastedText("\nbread");
    // The row is waited for rather than checked at once, as the window may take up typed text a
    // little later.
    EXPECT_TRUE(WaitFor("the typed note to match",
                        [&] { return window.Rows() == std::vector<NoteId>{IdOf(shopping)}; }));
    app.NewNote();
    // The new note counts in the total, 3 + 1 = 4, but being empty it does not match "bread".
    EXPECT_EQ(window.CountText(), "1 of 4 notes");
    // Taken before closing, because the id can't be looked up once the note is deleted.
    const NoteId gone = IdOf(shopping);
    // A forced close can't be vetoed; a plain Close asks the Delete? question, which nothing here
    // would answer.
    shopping->Close(true);
    EXPECT_TRUE(WaitFor("the deleted note's row to go", [&] { return window.Rows().empty(); }));
    window.Search("");
    const std::vector<NoteId> left = window.Rows();
    EXPECT_EQ(std::count(left.begin(), left.end(), gone), 0);
    EXPECT_EQ(window.CountText(), "3 notes");
}

TEST_F(AllNotesWindowTest, EnterShowsTheNoteAloneWithTheMatchSelected)
{
    Add("first");
    Note* wanted = Add("caf\u00e9 au lait\nthe code is 7 SECRET words");
    Add("last");
    // Hidden before the window opens, so the rows have to show the state they find.
    app.ToggleHideAll();
    AllNotesWindow& window = Open();
    EXPECT_NE(window.RowText(IdOf(wanted)).Find("(hidden)"), wxNOT_FOUND);

    window.Search("secret");
    ASSERT_EQ(window.Rows(), std::vector<NoteId>{IdOf(wanted)});
    Key(window, Field(window), WXK_RETURN);
    EXPECT_TRUE(wanted->IsShown());
    EXPECT_TRUE(app.hideAll) << "Hide All stays on for the others";
    EXPECT_FALSE(app.notes[0]->IsShown());
    EXPECT_FALSE(app.notes[2]->IsShown());
    // The match starts at character 27: 12 for the first line, 1 for the line break and 14 for
    // "the code is 7 ". In UTF-8 the accented letter takes two bytes, so a byte offset would be 28
    // and select "ECRET " instead.
    EXPECT_EQ(wanted->textCtrl->GetStringSelection(), "SECRET")
        << "counted in characters, past the accented one";
}

TEST_F(AllNotesWindowTest, EscapeClosesItAndItOpensAgainWhereItStood)
{
    Add("one");
    AllNotesWindow& window = Open();
    window.SetSize(wxRect(150, 120, 500, 360));
    // Read back rather than taken from the requested size, and copied because the window is gone
    // after Escape.
    const wxRect place = window.GetRect();
    Key(window, Field(window), WXK_ESCAPE);
    Flush();
    EXPECT_EQ(Window(), nullptr);
    wxGetApp().ShowAllNotes();
    wxGetApp().ShowAllNotes();
    ASSERT_NE(Window(), nullptr);
    EXPECT_EQ(Window()->GetRect(), place);
    int open = 0;
    for (wxWindow* each : wxTopLevelWindows)
        open += dynamic_cast<AllNotesWindow*>(each) != nullptr && !each->IsBeingDeleted();
    EXPECT_EQ(open, 1) << "a second request brings the open one";
}

TEST_F(AllNotesWindowTest, CtrlFInANoteSearchesItsSelection)
{
    Note* note = Add("Shopping\nmilk\neggs");
    Add("other");
    // "Shopping" and its line break take characters 0 to 8, so 9 to 13 is "milk".
    note->textCtrl->SetSelection(9, 13);
    // Sent to the note, not to the All Notes window, which is not open yet.
    Key(*note, note->textCtrl, 'F', wxMOD_CONTROL);
    ASSERT_NE(Window(), nullptr);
    EXPECT_EQ(Field(*Window())->GetValue(), "milk");
    EXPECT_EQ(Window()->Rows(), std::vector<NoteId>{IdOf(note)});
}

TEST_F(AllNotesWindowTest, DeleteOnARowAsksTheNotesQuestionAndOnlyOkDeletes)
{
    Add("keep me");
    Note* doomed = Add("delete me");
    AllNotesWindow& window = Open();
    window.Search("delete");
    const NoteId id = IdOf(doomed);
    {
        // Cancel is answered in a block of its own, so this hook is gone before the one that
        // answers OK is made.
        MessageBoxes cancel(wxID_CANCEL);
        Key(window, List(window), WXK_DELETE);
        ASSERT_EQ(cancel.shown.size(), 1u);
        EXPECT_EQ(cancel.shown[0].message, "Permanently delete\r\nthis sticky note?");
    }
    Flush();
    EXPECT_EQ(window.Rows(), std::vector<NoteId>{id});
    Key(window, Field(window), WXK_DELETE);
    EXPECT_EQ(window.Rows(), std::vector<NoteId>{id}) << "Delete in the field edits the field";
    {
        MessageBoxes ok(wxID_OK);
        Key(window, List(window), WXK_DELETE);
    }
    EXPECT_TRUE(WaitFor("the row to go", [&] { return window.Rows().empty(); }));
    EXPECT_EQ(app.notes.size(), 1u);
}

TEST_F(AllNotesWindowTest, SpaceInTheListHidesANoteAloneUntilItIsShownFromHere)
{
    Note* first = Add("first");
    Note* away = Add("put away");
    AllNotesWindow& window = Open();
    // Reads the stored value from the model, since IsShown alone can't tell a note hidden alone
    // from one hidden by Hide All.
    const auto hiddenAlone = [&](const Note* note)
    { return app.model.Find(IdOf(note))->values.hiddenAlone; };

    window.Search("away");
    Key(window, Field(window), WXK_SPACE);
    EXPECT_TRUE(away->IsShown()) << "a space in the field parts words";
    Key(window, List(window), WXK_SPACE);
    EXPECT_FALSE(away->IsShown());
    EXPECT_TRUE(hiddenAlone(away));
    EXPECT_NE(window.RowText(IdOf(away)).Find("(hidden)"), wxNOT_FOUND);
    EXPECT_TRUE(first->IsShown());

    // Hide All, the tray's click and a new note show everything else, never it.
    app.ToggleHideAll();
    // On and off again: the second call shows the notes, which is when a note hidden alone could
    // wrongly come back.
    app.ToggleHideAll();
    app.RaiseAllNotes();
    app.NewNote();
    EXPECT_TRUE(first->IsShown());
    EXPECT_FALSE(away->IsShown());
    EXPECT_TRUE(app.notes.back()->IsShown());

    // Under Hide All, Space shows the one note and Hide All stays on for the others.
    app.ToggleHideAll();
    window.Search("first");
    Key(window, List(window), WXK_SPACE);
    EXPECT_TRUE(first->IsShown());
    EXPECT_TRUE(app.hideAll);
    EXPECT_FALSE(hiddenAlone(first));

    // Enter on a note hidden alone shows it for good.
    window.Search("away");
    Key(window, Field(window), WXK_RETURN);
    EXPECT_TRUE(away->IsShown());
    EXPECT_FALSE(hiddenAlone(away));

    // A letter typed in the list goes on with the search.
    wxKeyEvent letter(wxEVT_CHAR_HOOK);
    // Key sets no character, so this event is built by hand. The key code is the capital and the
    // character the small letter, and the field must get the small one.
    letter.m_keyCode = 'X';
    letter.m_uniChar = 'x';
    letter.SetEventObject(List(window));
    window.ProcessWindowEvent(letter);
    EXPECT_EQ(Field(window)->GetValue(), "awayx");
}

TEST_F(AllNotesWindowTest, RecentlyDeletedListsDeletedNotesEnterBringsOneBackAndDeleteAsks)
{
    const PrivateStore store;
    Add("stays");
    Note* doomed = Add("deleted once\nwith more below");
    {
        MessageBoxes ok(wxID_OK);
        // Not forced, so the question is asked and the hook's OK lets the deletion go on.
        doomed->Close();
    }
    Flush();
    ASSERT_EQ(app.notes.size(), 1u);

    AllNotesWindow& window = Open();
    window.ShowDeleted(true);
    EXPECT_EQ(window.RowTitles(), std::vector<std::string>{"deleted once"});
    EXPECT_EQ(window.CountText(), "1 deleted note");
    window.Search("nowhere");
    EXPECT_TRUE(window.RowTitles().empty());
    EXPECT_EQ(window.CountText(), "0 of 1 deleted note");
    // These words are in the second line, which the row title leaves out.
    window.Search("more below");
    EXPECT_EQ(window.RowTitles(), std::vector<std::string>{"deleted once"})
        << "the text is searched";

    Key(window, Field(window), WXK_RETURN);
    ASSERT_EQ(app.notes.size(), 2u);
    EXPECT_EQ(app.notes.back()->textCtrl->GetValue(), "deleted once\nwith more below");
    EXPECT_TRUE(window.RowTitles().empty()) << "out of the deleted notes";

    // Deleted again, and then for good.
    {
        MessageBoxes ok(wxID_OK);
        app.notes.back()->Close();
    }
    Flush();
    // The search for "more below" is still in the field; clearing it lists all deleted notes
    // again.
    window.Search("");
    ASSERT_EQ(window.RowTitles(), std::vector<std::string>{"deleted once"});
    {
        MessageBoxes cancel(wxID_CANCEL);
        Key(window, List(window), WXK_DELETE);
        ASSERT_EQ(cancel.shown.size(), 1u);
        // The caption tells this question, about a note already deleted, from the one a note asks
        // when it is first deleted.
        EXPECT_EQ(cancel.shown[0].caption, "Delete for Good?");
    }
    EXPECT_EQ(window.RowTitles().size(), 1u);
    {
        MessageBoxes ok(wxID_OK);
        Key(window, List(window), WXK_DELETE);
    }
    EXPECT_TRUE(window.RowTitles().empty());
    window.ShowDeleted(false);
    EXPECT_EQ(window.RowTitles(), std::vector<std::string>{"stays"});
}

TEST_F(AllNotesWindowTest, RestoreFromASnapshotListsTheDaysAndBringsBackTheMissingNotes)
{
    const PrivateStore store;
    Add("stays");
    AllNotesWindow& window = Open();
    window.ShowDeleted(true);
    wxButton* button = nullptr;
    // Keeps the last button found; the label check below makes sure it is the right one.
    for (wxWindow* child : window.GetChildren())
        if (auto* found = dynamic_cast<wxButton*>(child))
            button = found;
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->GetLabel(), "Restore from a snapshot...");
    EXPECT_TRUE(button->IsShown());
    // The handler runs inside this call, so the choice dialog and the message have both been
    // answered when it returns.
    const auto press = [&]
    {
        wxCommandEvent click(wxEVT_BUTTON, button->GetId());
        click.SetEventObject(button);
        button->ProcessWindowEvent(click);
    };
    {
        ChoosesAndAnswers none("");
        press();
        ASSERT_EQ(none.messages.size(), 1u);
        EXPECT_TRUE(none.messages[0].StartsWith("There are no snapshots yet."));
        EXPECT_TRUE(none.choices.empty());
    }

    // The two made-up notes are copies of a real stored one and differ from it in the text alone.
    const StoredNote stays = app.model.StoredNotes().at(0);
    StoredNote gone = stays;
    gone.text = "gone since";
    StoredNote other = stays;
    other.text = "another day";
    const wxString folder = store.StatePath() + "/norvale/snapshots";
    ASSERT_TRUE(wxFileName::Mkdir(folder, 0700, wxPATH_MKDIR_FULL));
    // This day holds a note that still exists and one that is missing, so restoring it must bring
    // back one note, not two.
    WriteBytes(folder + "/norvale-2026-12-30.bin", WriteDataFile(StoredOptions(), {stays, gone}));
    WriteBytes(folder + "/norvale-2026-12-31.bin", WriteDataFile(StoredOptions(), {other}));
    {
        ChoosesAndAnswers second("2026-12-30");
        press();
        // The newest day comes first although its file was written last, and the chosen day is the
        // second row, so a default selection of the first would fail the test.
        EXPECT_EQ(second.choices, (std::vector<wxString>{"2026-12-31 (Thursday): 1 note",
                                                         "2026-12-30 (Wednesday): 2 notes"}));
        ASSERT_EQ(second.messages.size(), 1u);
        EXPECT_EQ(second.messages[0], "1 note came back from the snapshot of 2026-12-30.");
    }
    ASSERT_EQ(app.notes.size(), 2u);
    EXPECT_EQ(app.notes[1]->textCtrl->GetValue(), "gone since");
    EXPECT_NE(ReadBytes(store.Path()).find("gone since"), std::string::npos) << "saved";
    {
        // The save has taken today's snapshot meanwhile, now the first of the list.
        ChoosesAndAnswers again("2026-12-30");
        press();
        // The two files written above and today's. The wanted day has moved down to the third row,
        // which is why the hook picks by its text and not by position.
        EXPECT_EQ(again.choices.size(), 3u);
        ASSERT_EQ(again.messages.size(), 1u);
        // Both notes of that day exist by now, so a second restore adds no duplicates.
        EXPECT_TRUE(again.messages[0].StartsWith("No note came back"));
    }
    EXPECT_EQ(app.notes.size(), 2u);
}

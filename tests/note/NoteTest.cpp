/*
 * Checks a whole note window: its first state and layout, when it counts as changed and is saved,
 * what survives a new text control, the colours that reach the screen, and the keys that place it.
 * NoteTest makes its own note, connected to the application's events but not in its list of notes,
 * while NoteKeysTest takes the registered note of NoteFixture. Sizes and map events reach a window
 * late, so the tests wait for a state or flush pending events before they read it. Checks of
 * saving look at the store or at what was last saved.
 */
#include "note/Note.h"
#include "PrivateStore.h"
#include "app/MainApp.h"
#include "controls/ImageButton.h"
#include "note/CornerSizer.h"
#include "note/NoteTextCtrl.h"
#include "note/Titlebar.h"

#include "options/NoteMenu.h"

#include "GuiTest.h"
#include "NoteFixture.h"
#include "ScreenTest.h"

#include <gtest/gtest.h>
#include <wx/clipbrd.h>
#include <wx/dataobj.h>
#include <wx/display.h>
#include <wx/file.h>
#include <wx/filefn.h>

#include <functional>

namespace
{
// A note that is closed (or destroyed) with the fixture; saves go to a private file.
class NoteTest : public testing::Test
{
protected:
    // The store comes first, so that a save by the note from its very first moment goes to the
    // private file.
    void SetUp() override
    {
        store = std::make_unique<PrivateStore>();
        note = new Note();
        // The note tells the application as the application's own notes do, without being one.
        note->SetEvents(&wxGetApp().noteEvents);
    }

    // Destroy() on a frame only schedules the deletion, so the flush lets it happen while the
    // private store still stands. The application's list is cleared without destroying its notes,
    // so a test that adds another note must destroy that one itself.
    void TearDown() override
    {
        if (note)
            note->Destroy();
        wxGetApp().notes.clear();
        Flush();
        store.reset();
    }

    /// Leaves the note as the user does, which saves a changed note and makes it clean.
    void Leave()
    {
        // The false means the window is losing activation. ProcessEvent returns only after the
        // handlers have run, so the caller can check the result at once.
        wxActivateEvent deactivate(wxEVT_ACTIVATE, false);
        note->GetEventHandler()->ProcessEvent(deactivate);
    }

    std::unique_ptr<PrivateStore> store;
    Note* note = nullptr;
};

wxSize DisplaySize()
{
    return wxDisplay(0u).GetGeometry().GetSize();
}

struct Ink
{
    int black = 0;
    int red = 0;
};

/// The dark and the red pixels of the text's first line.
Ink FirstLineInk(const wxImage& shown)
{
    Ink ink;
    // These bounds fit a note of 200 x 100, whose text control covers x from 5 to 194 and y from
    // 22 to 94; the loop takes its top 20 rows.
    for (int y = 22; y < 22 + 20; ++y)
        for (int x = 5; x < 195; ++x)
        {
            const wxColour pixel = PixelAt(shown, x, y);
            // Each test adds 0 or 1. Blended pixels at the edges of letters may count as neither,
            // so the tests ask only for no black and some red, not for exact numbers.
            ink.black += pixel.Red() < 60 && pixel.Green() < 60 && pixel.Blue() < 60;
            ink.red += pixel.Red() > 150 && pixel.Green() < 60 && pixel.Blue() < 60;
        }
    return ink;
}

wxFontData RedInk(const Note& note)
{
    wxFontData red;
    // Keeps the font the note has, so that setting this data changes the colour alone.
    red.SetChosenFont(note.GetFontData().GetInitialFont());
    red.SetColour(wxColour(200, 0, 0));
    return red;
}
} // namespace

TEST_F(NoteTest, NewNoteIsHiddenCleanAndPlacedAsACentredLargerWindow)
{
    EXPECT_EQ(wxSize(200, 100), note->GetSize());
    EXPECT_FALSE(note->IsShown());
    EXPECT_FALSE(note->IsDirty());
    // Being connected to the events does not register the note.
    EXPECT_TRUE(wxGetApp().notes.empty());
    EXPECT_EQ(wxRect(5, 22, 190, 73), note->textCtrl->GetRect());
    const wxSize screen = DisplaySize();
    // The place is that of a centred window of 248 x 124, although the note is 200 x 100: on a
    // screen of 1920 x 1080 it is (836, 478).
    EXPECT_EQ(wxPoint((screen.x - 248) / 2, (screen.y - 124) / 2), note->GetPosition());
    EXPECT_EQ(wxColour(255, 255, 192), note->GetNoteColour());
    EXPECT_EQ(wxColour(230, 230, 167), note->GetTitleColour());
    EXPECT_TRUE(note->GetWordWrap());
    EXPECT_FALSE(note->GetOnTop());
    // The mask also holds wxSTAY_ON_TOP, so this equality shows as well that the flag is not set.
    EXPECT_EQ(wxNO_BORDER | wxFRAME_NO_TASKBAR,
              note->GetWindowStyleFlag() & (wxNO_BORDER | wxFRAME_NO_TASKBAR | wxSTAY_ON_TOP));
}

TEST_F(NoteTest, ChildrenFollowEverySize)
{
    note->Show();
    for (const wxSize size : {wxSize(200, 100), wxSize(80, 45), wxSize(431, 277)})
    {
        note->SetSize(size);
        ASSERT_TRUE(WaitFor("the note to take the size", [&] { return note->GetSize() == size; }))
            << size.x << "x" << size.y;
        const int w = size.x, h = size.y;
        // With a border of 5, the title bar covers rows 5 to 20 and the text starts at 22, one row
        // further down. At 80 x 45 that leaves a title bar of 70 x 16, a text of 70 x 18 and a
        // right grip at (75, 24).
        EXPECT_EQ(wxRect(5, 5, w - 10, 16), note->titlebar->GetRect()) << w << "x" << h;
        EXPECT_EQ(wxRect(5, 22, w - 10, h - 27), note->textCtrl->GetRect()) << w << "x" << h;
        EXPECT_EQ(wxRect(w - 5, h - 21, 5, 21), note->rightGrip->GetRect()) << w << "x" << h;
        EXPECT_EQ(wxRect(w - 21, h - 5, 21, 5), note->bottomGrip->GetRect()) << w << "x" << h;
    }
}

TEST_F(NoteTest, ChangesMarkTheNoteDirtyOnlyWhileShown)
{
    const struct
    {
        const char* what;
        std::function<void(Note*)> change;
    } changes[] = {
        {"size", [](Note* n) { n->SetSize(wxSize(n->GetSize().x + 7, n->GetSize().y + 3)); }},
        {"text", [](Note* n) { n->textCtrl->AppendText("x"); }},
        {"colours", [](Note* n) { n->SetColours(wxColour(1, 2, 3), wxColour(4, 5, 6)); }},
        {"on top", [](Note* n) { n->SetOnTop(!n->GetOnTop()); }},
    };
    for (const auto& c : changes)
    {
        // Flushing before leaving matters: a late event from the previous round is handled first
        // and Leave() then clears the mark it made, so only the change below can set it.
        note->Hide();
        Flush();
        Leave();
        c.change(note);
        Flush();
        EXPECT_FALSE(note->IsDirty()) << c.what << " while hidden";

        // Mapped for real: a map event arriving after a quick Hide() shows the frame again.
        ShowOnScreen(note);
        // Clears whatever showing the note may have marked, so that the wait below sees the change
        // alone.
        Leave();
        c.change(note);
        EXPECT_TRUE(WaitFor("the note to count as changed", [&] { return note->IsDirty(); }))
            << c.what << " while shown";
    }
}

TEST_F(NoteTest, WordWrapAndFontDataLeaveDirtyAsItWas)
{
    note->Show();
    Flush();
    wxFontData data;
    data.SetChosenFont(wxFont(wxFontInfo(14).FaceName("Serif")));
    data.SetColour(*wxBLUE);
    // Both states are tried, because the two setters must neither set the mark nor clear it.
    for (const bool before : {false, true})
    {
        Leave();
        if (before)
            note->SetColours(wxColour(1, 2, 3), wxColour(4, 5, 6));
        ASSERT_EQ(before, note->IsDirty());
        // Switches to the other mode in each round, since setting the mode the note already has
        // would do nothing.
        note->SetWordWrap(!note->GetWordWrap());
        note->SetFontData(data);
        Flush();
        EXPECT_EQ(before, note->IsDirty());
    }
}

TEST_F(NoteTest, WordWrapRecreatesTheTextKeepingEverything)
{
    note->Show();
    wxFontData data;
    data.SetChosenFont(wxFont(wxFontInfo(13).FaceName("Monospace").Bold()));
    data.SetColour(wxColour(200, 10, 20));
    note->SetFontData(data);
    note->SetColours(wxColour(192, 255, 255), wxColour(167, 230, 230));
    note->SetText("first line\nsecond line that is long enough to need wrapping somewhere");
    // Not the default size, so the replacement must take the current place, 250 x 113 at (5, 22),
    // and not the one a new note starts with.
    note->SetSize(wxSize(260, 140));
    ASSERT_TRUE(
        WaitFor("the note to be 260 x 140", [&] { return note->GetSize() == wxSize(260, 140); }));
    const wxRect rect = note->textCtrl->GetRect();
    // Away from the end, so that a selection carried over to the new control would show in the
    // checks below.
    note->textCtrl->SetSelection(6, 17);
    const long end = note->textCtrl->GetLastPosition();

    // A new note wraps, so each of the three rounds is a real switch and replaces the control.
    for (const bool wrap : {false, true, false})
    {
        note->SetWordWrap(wrap);
        Flush();
        SCOPED_TRACE(wrap ? "wrap" : "no wrap");
        EXPECT_EQ(wrap, note->GetWordWrap());
        EXPECT_EQ(!wrap, note->textCtrl->HasFlag(wxHSCROLL));
        EXPECT_EQ("first line\nsecond line that is long enough to need wrapping somewhere",
                  note->GetText());
        EXPECT_EQ(rect, note->textCtrl->GetRect());
        EXPECT_EQ(wxColour(192, 255, 255), note->textCtrl->GetBackgroundColour());
        EXPECT_EQ(wxColour(200, 10, 20), note->textCtrl->GetForegroundColour());
        EXPECT_EQ(13, note->textCtrl->GetFont().GetPointSize());
        EXPECT_EQ(wxFONTWEIGHT_BOLD, note->textCtrl->GetFont().GetWeight());
        // The replacement is a note text control, with plain-text paste.
        EXPECT_NE(nullptr, dynamic_cast<NoteTextCtrl*>(note->textCtrl));
        long from = 0, to = 0;
        note->textCtrl->GetSelection(&from, &to);
        EXPECT_EQ(end, from) << "typing goes on at the end, the selection is not kept";
        EXPECT_EQ(end, to);
        // A default style would tag every key, and GTK would then search the rest of the text
        // for the next tag at each one.
        EXPECT_TRUE(note->textCtrl->GetDefaultStyle().IsDefault());
    }
}

// The loader sets every note's mode: the mode it already has leaves the text control as it is.
TEST_F(NoteTest, TheWordWrapItHasKeepsTheTextControl)
{
    note->SetText("keeps its selection");
    for (const bool wrap : {true, false})
    {
        note->SetWordWrap(wrap);
        // Taken after the first call, which may replace the control; the second call, with the
        // same mode, must not.
        NoteTextCtrl* const text = note->textCtrl;
        text->SetSelection(5, 9);
        note->SetWordWrap(wrap);
        // The selection is checked as well, since a new control might happen to get the old one's
        // address.
        EXPECT_EQ(text, note->textCtrl) << wrap;
        long from = 0, to = 0;
        note->textCtrl->GetSelection(&from, &to);
        EXPECT_EQ(5, from) << wrap;
        EXPECT_EQ(9, to) << wrap;
    }
}

// What a note and its chrome draw with, when nothing set their font or text colour, is what
// GTK's style gives them.
TEST_F(NoteTest, DefaultFontAndColoursAreGtksOwn)
{
    // The qualified calls skip an override in the note's own classes and ask the toolkit's base
    // class, which gives the expected values.
    const struct
    {
        wxWindow* window;
        wxVisualAttributes looked;
    } windows[] = {
        {note, note->wxFrame::GetDefaultAttributes()},
        {note->titlebar, note->titlebar->wxControl::GetDefaultAttributes()},
        {note->titlebar->menuButton, note->titlebar->menuButton->wxControl::GetDefaultAttributes()},
        {note->bottomGrip, note->bottomGrip->wxControl::GetDefaultAttributes()},
    };
    for (const auto& w : windows)
    {
        EXPECT_EQ(w.looked.font, w.window->GetFont()) << w.window->GetClassInfo()->GetClassName();
        EXPECT_EQ(w.looked.colFg, w.window->GetForegroundColour())
            << w.window->GetClassInfo()->GetClassName();
    }
}

TEST_F(NoteTest, TheUndoHistoryOutlivesWordWrapAndFontButLoadingIsNotInIt)
{
    note->SetText("loaded text");
    note->Show();
    EXPECT_FALSE(note->textCtrl->CanUndo());

    ASSERT_TRUE(wxTheClipboard->Open());
    // The clipboard takes ownership of the data object, so it is not deleted here.
    wxTheClipboard->SetData(new wxTextDataObject("pasted over"));
    wxTheClipboard->Close();
    // With everything selected, the paste replaces the whole text in one step, and a single undo
    // brings the loaded text back.
    note->textCtrl->SelectAll();
    note->textCtrl->Paste();
    ASSERT_EQ("pasted over", note->GetText());

    wxFontData data;
    data.SetChosenFont(wxFont(wxFontInfo(14).FaceName("Serif")));
    data.SetColour(wxColour(0, 0, 200));
    note->SetFontData(data);
    // The note wrapped before, so this call and the one below each replace the control, and the
    // history must be handed on twice.
    note->SetWordWrap(false);
    note->SetColours(wxColour(204, 255, 204), wxColour(184, 230, 184));
    note->SetWordWrap(true);
    ASSERT_TRUE(note->textCtrl->CanUndo());

    // An undo is a change like any other: it is saved at the next occasion.
    Leave();
    note->textCtrl->Undo();
    EXPECT_EQ("loaded text", note->GetText());
    EXPECT_TRUE(note->IsDirty());
    // The paste was the only step: undo stops at the loaded text and cannot go back to the empty
    // note.
    EXPECT_FALSE(note->textCtrl->CanUndo());
    note->textCtrl->Redo();
    EXPECT_EQ("pasted over", note->GetText());
}

TEST_F(NoteTest, FontDataRoundTripsThroughTheText)
{
    wxFontData data;
    const wxFont font(wxFontInfo(12).FaceName("Serif").Italic().Underlined());
    data.SetChosenFont(font);
    data.SetColour(wxColour(10, 120, 30));
    note->SetFontData(data);
    const wxFontData back = note->GetFontData();
    // Comparing whole fonts covers the face, the size, the italics and the underline in one check.
    EXPECT_EQ(font, back.GetInitialFont());
    EXPECT_EQ(wxColour(10, 120, 30), back.GetColour());
    EXPECT_TRUE(back.GetEnableEffects());
}

TEST_F(NoteTest, TextComesBackWithSingleLineFeeds)
{
    // Pairs of the text set and the text read back. A carriage return with a line feed gives one
    // line feed, not two, and a carriage return alone gives one as well; the last pair has
    // characters of two and four bytes in UTF-8.
    const struct
    {
        const char* set;
        const char* get;
    } cases[] = {
        {"", ""},
        {"one", "one"},
        {"a\nb\n", "a\nb\n"},
        {"a\r\nb\r\n\r\nc", "a\nb\n\nc"},
        {"a\rb", "a\nb"},
        {"caf\xc3\xa9 \xf0\x9f\x93\x9d", "caf\xc3\xa9 \xf0\x9f\x93\x9d"},
    };
    for (const auto& c : cases)
    {
        note->SetText(wxString::FromUTF8(c.set));
        EXPECT_EQ(c.get, note->GetText()) << c.set;
        // Starts at -1, so that the zeros below must come from the control: after SetText the
        // caret is at the start with nothing selected.
        long from = -1, to = -1;
        note->textCtrl->GetSelection(&from, &to);
        EXPECT_EQ(0, from);
        EXPECT_EQ(0, to);
    }
}

TEST_F(NoteTest, DeactivationSavesOnlyADirtyNote)
{
    note->Show();
    Flush();
    ASSERT_FALSE(note->IsDirty());
    Leave();
    // The store is new for this test, so a missing file means that leaving a clean note wrote
    // nothing.
    EXPECT_FALSE(wxFileExists(store->Path()));

    note->SetColours(wxColour(1, 2, 3), wxColour(4, 5, 6));
    ASSERT_TRUE(note->IsDirty());
    Leave();
    EXPECT_FALSE(note->IsDirty());
    EXPECT_TRUE(wxFileExists(store->Path()));
}

TEST_F(NoteTest, CloseRemovesTheNoteAndSavesWithoutIt)
{
    MainApp& app = wxGetApp();
    // A second note stays in the list, so the save after the close still has a note to write.
    Note* other = new Note();
    app.AddNote(other);
    app.AddNote(note);
    note->SetText("to be deleted");
    note->Close(true);
    // Closing has already disposed of the note, so TearDown must not destroy it again.
    note = nullptr;
    EXPECT_EQ(std::vector<Note*>{other}, app.notes);
    ASSERT_TRUE(wxFileExists(store->Path()));
    wxFile file(store->Path());
    wxString content;
    file.ReadAll(&content);
    EXPECT_EQ(wxNOT_FOUND, content.Find("to be deleted"));
    // Not the fixture's note, so nothing else destroys it.
    other->Destroy();
}

TEST_F(NoteTest, NewColoursReachTextWrittenBefore)
{
    ShowOnScreen(note);
    note->textCtrl->WriteText("written before the colour changed");
    note->SetColours(wxColour(135, 206, 235), wxColour(110, 181, 210));
    note->Refresh();
    const wxImage shown = Capture(note);
    int oldColour = 0;
    // Counts the pixels that still have the default note colour exactly, both behind the letters
    // and between them.
    for (int y = 22; y < 22 + 20; ++y)
        for (int x = 5; x < 195; ++x)
            oldColour += PixelAt(shown, x, y) == wxColour(255, 255, 192);
    EXPECT_EQ(0, oldColour);
    // A point in the text control well below the first line, where no text was written.
    EXPECT_EQ(wxColour(135, 206, 235), PixelAt(shown, 100, 80));

    note->SetFontData(RedInk(*note));
    const Ink ink = FirstLineInk(Capture(note));
    EXPECT_EQ(0, ink.black);
    EXPECT_LT(0, ink.red);
}

// The loader sets everything while the note is hidden (and word wrap may replace the text
// control then); the toolkit gets the colours and font only as the note shows.
TEST_F(NoteTest, ColoursAndFontSetWhileHiddenShowWithTheNote)
{
    note->SetColours(wxColour(135, 206, 235), wxColour(110, 181, 210));
    note->SetFontData(RedInk(*note));
    // Comes after the colours and the font, so the control made here has to be given both before
    // it is ever shown.
    note->SetWordWrap(false);
    note->SetText("set while the note was hidden");
    ShowOnScreen(note);
    const wxImage shown = Capture(note);
    const Ink ink = FirstLineInk(shown);
    EXPECT_EQ(0, ink.black);
    EXPECT_LT(0, ink.red);
    // Above the scroll bar that the text gets without word wrap.
    EXPECT_EQ(wxColour(135, 206, 235), PixelAt(shown, 100, 60));

    // Hidden (as by Hide All) and recoloured from elsewhere, then shown again.
    note->Hide();
    note->SetColours(wxColour(152, 251, 152), wxColour(127, 226, 127));
    ShowOnScreen(note);
    EXPECT_EQ(wxColour(152, 251, 152), PixelAt(Capture(note), 100, 60));
}

namespace
{
/// Keys of the note's own, on a note registered with the application.
class NoteKeysTest : public NoteFixture
{
protected:
    /// A key as the note hears it first.
    void Key(int code, int modifiers = wxMOD_NONE) const
    {
        // wxWidgets sends this event ahead of the ordinary key events, which lets the note take a
        // key before its text does.
        wxKeyEvent key(wxEVT_CHAR_HOOK);
        key.m_keyCode = code;
        key.m_controlDown = (modifiers & wxMOD_CONTROL) != 0;
        key.m_shiftDown = (modifiers & wxMOD_SHIFT) != 0;
        // The event names the text control as its source, as when the user types there, although
        // the note is the one that handles it.
        key.SetEventObject(note->textCtrl);
        note->ProcessWindowEvent(key);
    }

    bool StandsAt(const wxRect& rect) const
    {
        // Position and size are compared as one rectangle, so the wait ends only when both are
        // right at the same moment.
        return WaitFor("the note to stand where the keys put it",
                       [&] { return wxRect(note->GetPlace(), note->GetSize()) == rect; });
    }
};
} // namespace

TEST_F(NoteKeysTest, CtrlShiftMMovesAndSizesItInStepsUntilEnterSavesOrEscapePutsItBack)
{
    note->SetSize(200, 100);
    const wxRect start(notePlace, wxSize(200, 100));
    ASSERT_TRUE(StandsAt(start));
    Key(WXK_RIGHT);
    EXPECT_FALSE(note->IsPlacedByKeys()) << "arrows alone are the text's";
    EXPECT_TRUE(StandsAt(start));

    Key('M', wxMOD_CONTROL | wxMOD_SHIFT);
    EXPECT_TRUE(note->IsPlacedByKeys());
    // A step is 10 pixels: three right and one left make 20, one down makes 10. With Shift the
    // arrows size the note instead, so the two keys below give 190 x 110.
    for (const int key : {WXK_RIGHT, WXK_RIGHT, WXK_RIGHT, WXK_DOWN, WXK_LEFT})
        Key(key);
    Key(WXK_DOWN, wxMOD_SHIFT);
    Key(WXK_LEFT, wxMOD_SHIFT);
    EXPECT_TRUE(StandsAt(wxRect(notePlace + wxPoint(20, 10), wxSize(190, 110))));
    // Never below the smallest note, whichever way.
    for (int i = 0; i < 20; ++i)
        Key(WXK_LEFT, wxMOD_SHIFT);
    // Twenty steps would take off 200, but the width stops at 80 after eleven, and the note's
    // place does not move.
    EXPECT_TRUE(StandsAt(wxRect(notePlace + wxPoint(20, 10), wxSize(80, 110))));
    // Forgets earlier saves, so that what Saved() returns below comes from Enter.
    ForgetSaves();
    Key(WXK_RETURN);
    EXPECT_FALSE(note->IsPlacedByKeys());
    const std::optional<StoredData> saved = Saved();
    ASSERT_TRUE(saved.has_value()) << "saved as a drag is";
    ASSERT_EQ(saved->notes.size(), 1u);
    EXPECT_EQ(saved->notes[0].rect, (NoteRect{notePlace.x + 20, notePlace.y + 10, 80, 110}));

    // Escape puts it back where this round began; another key ends it and goes to the text.
    Key('M', wxMOD_CONTROL | wxMOD_SHIFT);
    // Up takes the offset from 10 to 0 and Shift with Right the width from 80 to 90. Escape then
    // goes back to what Enter kept, not to where the test began.
    Key(WXK_UP);
    Key(WXK_RIGHT, wxMOD_SHIFT);
    EXPECT_TRUE(StandsAt(wxRect(notePlace + wxPoint(20, 0), wxSize(90, 110))));
    Key(WXK_ESCAPE);
    EXPECT_TRUE(StandsAt(wxRect(notePlace + wxPoint(20, 10), wxSize(80, 110))));
    Key('M', wxMOD_CONTROL | wxMOD_SHIFT);
    Key('a');
    EXPECT_FALSE(note->IsPlacedByKeys());
}

TEST_F(NoteKeysTest, CtrlShiftNMakesANewNoteAndTheMenuKeyOpensTheOptionsWithTheKeyboard)
{
    MainApp& app = wxGetApp();
    Key('N', wxMOD_CONTROL | wxMOD_SHIFT);
    ASSERT_EQ(app.notes.size(), 2u);
    EXPECT_NE(app.notes.back(), note);
    // Destroyed and taken off the list by hand, leaving the fixture's note as the only one
    // registered.
    app.notes.back()->Destroy();
    app.notes.pop_back();
    Flush();

    for (const auto& [code, modifiers] :
         {std::pair{WXK_MENU, int(wxMOD_NONE)}, std::pair{WXK_F10, int(wxMOD_SHIFT)}})
    {
        Key(code, modifiers);
        NoteMenu* menu = nullptr;
        // The key press hands back no pointer, so the menu is looked for among the open top-level
        // windows.
        for (wxWindow* window : wxTopLevelWindows)
            if (auto* found = dynamic_cast<NoteMenu*>(window); found && found->IsShown())
                menu = found;
        ASSERT_NE(menu, nullptr) << code;
        EXPECT_EQ(menu->KeyboardFocus(), 0u) << "on the note's colour";
        // Below the menu button.
        EXPECT_EQ(menu->GetPosition(),
                  note->titlebar->menuButton->GetScreenRect().GetBottomLeft() + wxPoint(0, 1));
        // Gone before the next key is tried, so the search cannot find the menu of the previous
        // round.
        menu->Destroy();
        Flush();
    }
}

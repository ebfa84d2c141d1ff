#include "note/Titlebar.h"
#include "app/MainApp.h"
#include "controls/ImageButton.h"
#include "note/Note.h"

#include "GuiTest.h"
#include "NoteFixture.h"
#include "ScreenTest.h"

#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <wx/timer.h>
#include <wx/uiaction.h>

#include <algorithm>

namespace
{
using TitlebarTest = NoteFixture;

// Compares addresses without following the pointer, so it can also be asked about a note that has
// already been deleted.
bool Listed(Note* note)
{
    const auto& notes = wxGetApp().notes;
    return std::find(notes.begin(), notes.end(), note) != notes.end();
}

/// Sends a key once a dialog of GTK's own (a message box) is up and has the keyboard.
class KeyLater
{
public:
    explicit KeyLater(int key) : key(key)
    {
        timer.Bind(wxEVT_TIMER,
                   [this](wxTimerEvent&)
                   {
                       if (!ActiveDialogShown())
                           return;
                       timer.Stop();
                       wxUIActionSimulator().Char(this->key);
                   });
        timer.Start(50);
    }

private:
    // Being mapped is not enough: a dialog that is not yet the active window would miss the key.
    static bool ActiveDialogShown()
    {
        GList* windows = gtk_window_list_toplevels();
        bool shown = false;
        for (GList* item = windows; item && !shown; item = item->next)
            shown = GTK_IS_DIALOG(item->data) && gtk_widget_get_mapped(GTK_WIDGET(item->data)) &&
                    gtk_window_is_active(GTK_WINDOW(item->data));
        // Only the list is ours to free; the windows in it are not.
        g_list_free(windows);
        return shown;
    }

    int key;
    // Destroying the timer stops it, so no tick can reach the callback once this object is gone.
    wxTimer timer;
};
} // namespace

TEST_F(TitlebarTest, ButtonsKeepToTheEndsOfTheStrip)
{
    Titlebar* strip = note->titlebar;
    EXPECT_EQ(wxRect(0, 0, 16, 16), strip->menuButton->GetRect());
    for (const wxSize size : {wxSize(200, 100), wxSize(80, 45), wxSize(431, 277)})
    {
        note->SetSize(size);
        ASSERT_TRUE(WaitFor("the note to take the size", [&] { return note->GetSize() == size; }));
        const int w = size.x;
        EXPECT_EQ(wxRect(5, 5, w - 10, 16), strip->GetRect()) << w;
        EXPECT_EQ(wxRect(w - 26, 0, 16, 16), strip->deleteButton->GetRect()) << w;
        EXPECT_EQ(wxPoint(w - 21, 5),
                  strip->deleteButton->GetScreenPosition() - note->ClientToScreen(wxPoint(0, 0)))
            << w;
        EXPECT_EQ(wxRect(0, 0, 16, 16), strip->menuButton->GetRect()) << w;
    }
}

TEST_F(TitlebarTest, StripAndButtonsTakeTheColour)
{
    const wxColour blue(110, 181, 210);
    note->titlebar->SetColour(blue);
    EXPECT_EQ(blue, note->GetTitleColour());
    EXPECT_EQ(blue, note->titlebar->deleteButton->GetBackgroundColour());
    EXPECT_EQ(blue, note->titlebar->menuButton->GetBackgroundColour());
    // The getters above give the stored colours; the capture shows what was painted.
    const wxImage shown = Capture(note->titlebar);
    EXPECT_EQ(blue, PixelAt(shown, 100, 8));
    EXPECT_EQ(blue, PixelAt(shown, 1, 1)); // through the menu icon's transparent corner
    EXPECT_EQ(blue, PixelAt(shown, shown.GetWidth() - 1, 0));
}

// Every note shows the same few images: each is decoded once and shared.
TEST_F(TitlebarTest, NotesShareTheirButtonImages)
{
    Note* other = new Note();
    const Titlebar* mine = note->titlebar;
    const Titlebar* theirs = other->titlebar;
    // IsSameAs() compares the data the objects share, not their pixels, so equal images decoded
    // separately would fail.
    EXPECT_TRUE(mine->deleteButton->normalImage.IsSameAs(theirs->deleteButton->normalImage));
    EXPECT_TRUE(mine->deleteButton->hoverSource.IsSameAs(theirs->deleteButton->hoverSource));
    EXPECT_TRUE(mine->menuButton->normalImage.IsSameAs(theirs->menuButton->normalImage));
    other->Destroy();
}

// The pressed point of the strip stays under the pointer, also when one motion takes the
// pointer far outside the note; the release saves the new place.
TEST_F(TitlebarTest, DragMovesTheNoteAndTheReleaseSaves)
{
    const wxPoint grab = OnScreen(note->titlebar, wxPoint(60, 8));
    MovePointer(grab);
    PressLeft();
    EXPECT_TRUE(note->titlebar->IsDragging());
    ForgetSaves();
    for (const wxPoint delta :
         {wxPoint(7, 3), wxPoint(40, 25), wxPoint(-120, 300), wxPoint(250, -60)})
    {
        MovePointer(grab + delta);
        EXPECT_TRUE(WaitFor("the note to follow the drag",
                            [&] { return note->GetPosition() == notePlace + delta; }))
            << delta.x << "," << delta.y << " gave " << note->GetPosition().x << ","
            << note->GetPosition().y;
    }
    EXPECT_FALSE(Saved());
    ReleaseLeft();
    EXPECT_FALSE(note->titlebar->IsDragging());
    const wxPoint last = notePlace + wxPoint(250, -60);
    const auto saved = Saved();
    ASSERT_TRUE(saved);
    ASSERT_EQ(1u, saved->notes.size());
    EXPECT_EQ(last.x, saved->notes[0].rect.x);
    EXPECT_EQ(last.y, saved->notes[0].rect.y);
    EXPECT_TRUE(WaitFor("the note to stand where the drag ended",
                        [&] { return note->ClientToScreen(wxPoint(0, 0)) == last; }));
    EXPECT_EQ(last, note->GetPosition());
}

// A click on the strip and at once a press to drag it: the second press comes as a
// double-click, and the note follows all the same.
TEST_F(TitlebarTest, APressRightAfterAClickDragsToo)
{
    const wxPoint grab = OnScreen(note->titlebar, wxPoint(60, 8));
    MovePointer(grab);
    // Sent at once, so that the server times them as one double-click.
    wxUIActionSimulator input;
    input.MouseDown();
    input.MouseUp();
    input.MouseDown();
    EXPECT_TRUE(
        WaitFor("the press to reach the strip", [&] { return note->titlebar->IsDragging(); }));
    EXPECT_TRUE(note->titlebar->IsDragging());
    MovePointer(grab + wxPoint(30, 20));
    EXPECT_TRUE(WaitFor("the note to follow the drag",
                        [&] { return note->GetPosition() == notePlace + wxPoint(30, 20); }));
    ReleaseLeft();
    EXPECT_FALSE(note->titlebar->IsDragging());
}

TEST_F(TitlebarTest, PressAndReleaseWithoutMovingSavesInPlace)
{
    ForgetSaves();
    MovePointer(OnScreen(note->titlebar, wxPoint(80, 4)));
    PressLeft();
    ReleaseLeft();
    EXPECT_EQ(notePlace, note->GetPosition());
    const auto saved = Saved();
    ASSERT_TRUE(saved);
    EXPECT_EQ(notePlace.x, saved->notes.at(0).rect.x);
    EXPECT_EQ(notePlace.y, saved->notes.at(0).rect.y);
}

// A capture taken away ends the drag as a release would, saving.
TEST_F(TitlebarTest, LosingTheCaptureEndsTheDrag)
{
    MovePointer(OnScreen(note->titlebar, wxPoint(80, 4)));
    PressLeft();
    ASSERT_TRUE(note->titlebar->IsDragging());
    ForgetSaves();
    // Sent by hand in place of the system's own notice; wxWidgets expects a window that captures
    // the mouse to handle it.
    wxMouseCaptureLostEvent lost(note->titlebar->GetId());
    lost.SetEventObject(note->titlebar);
    note->titlebar->ProcessWindowEvent(lost);
    EXPECT_FALSE(note->titlebar->IsDragging());
    EXPECT_FALSE(note->titlebar->HasCapture());
    EXPECT_TRUE(Saved());
    // The left button is still down, so a drag left running would follow this motion.
    MovePointer(OnScreen(note->titlebar, wxPoint(80, 4)) + wxPoint(50, 50));
    EXPECT_EQ(notePlace, note->GetPosition());
    // Let the simulated button up, or it would still be down after this test.
    ReleaseLeft();
}

// A press on a button is the button's: no drag starts, and a release off the button does
// not count as a click on it.
TEST_F(TitlebarTest, PressesOnTheButtonsStartNoDrag)
{
    for (ImageButton* button : {note->titlebar->deleteButton, note->titlebar->menuButton})
    {
        MovePointer(Centre(button));
        PressLeft();
        EXPECT_FALSE(note->titlebar->IsDragging());
        EXPECT_TRUE(button->currentImage.IsSameAs(button->pressedImage));
        // 40 pixels below the centre is well off a button 16 pixels high.
        MovePointer(Centre(button) + wxPoint(0, 40));
        ReleaseLeft();
        EXPECT_EQ(notePlace, note->GetPosition());
    }
    EXPECT_EQ(1, static_cast<int>(wxTopLevelWindows.size())); // no popup, no dialog
    EXPECT_TRUE(Listed(note));
}

TEST_F(TitlebarTest, DeleteAsksAndOnlyOkDeletes)
{
    {
        // The enclosing braces end this helper before the second dialog, so that a leftover Escape
        // cannot cancel that one.
        KeyLater cancel(WXK_ESCAPE);
        MovePointer(Centre(note->titlebar->deleteButton));
        PressLeft();
        ReleaseLeft();
    }
    Flush();
    EXPECT_TRUE(Listed(note));
    EXPECT_TRUE(note->IsShown());

    ForgetSaves();
    {
        KeyLater ok(WXK_RETURN);
        MovePointer(Centre(note->titlebar->deleteButton));
        PressLeft();
        ReleaseLeft();
    }
    EXPECT_FALSE(Listed(note));
    // The note is deleted by now, so the fixture's pointer to it must not be used again.
    note = nullptr;
    const auto saved = Saved();
    ASSERT_TRUE(saved);
    EXPECT_TRUE(saved->notes.empty());
}

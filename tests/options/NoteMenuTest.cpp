#include "options/NoteMenu.h"
#include "controls/ColorButton.h"
#include "controls/FlatCheckBox.h"
#include "controls/ImageButton.h"
#include "note/Note.h"
#include "note/NoteTextCtrl.h"
#include "note/Titlebar.h"

#include "GuiTest.h"
#include "NoteFixture.h"
#include "ScreenTest.h"

#include <gtest/gtest.h>
#include <wx/dcmemory.h>
#include <wx/generic/stattextg.h>
#include <wx/modalhook.h>
#include <wx/stopwatch.h>
#include <wx/timer.h>
#include <wx/uiaction.h>
#include <wx/utils.h>

#include <vector>

namespace
{
struct Swatch
{
    wxPoint position;
    wxColour colour, title;
};

const Swatch swatchTable[9] = {
    {{4, 4}, {255, 255, 192}, {230, 230, 167}},   {{32, 4}, {255, 224, 192}, {230, 199, 167}},
    {{60, 4}, {255, 192, 192}, {230, 167, 167}},  {{4, 24}, {192, 255, 255}, {167, 230, 230}},
    {{32, 24}, {192, 192, 255}, {167, 167, 230}}, {{60, 24}, {255, 192, 255}, {230, 167, 230}},
    {{4, 44}, {135, 206, 235}, {110, 181, 210}},  {{32, 44}, {192, 255, 192}, {167, 230, 167}},
    {{60, 44}, {255, 255, 255}, {230, 230, 230}},
};

class NoteMenuTest : public NoteFixture
{
protected:
    /// Opens the popup as the user does, releasing the button at `at` on the note icon.
    NoteMenu* OpenByClick(const wxPoint& at = wxPoint(7, 9))
    {
        MovePointer(OnScreen(note->titlebar->menuButton, at));
        PressLeft();
        ReleaseLeft();
        NoteMenu* menu = Popup();
        if (menu)
            WaitFor("the menu to become active", [&] { return menu->IsActive(); });
        return menu;
    }

    /// The open popup, if any.
    static NoteMenu* Popup()
    {
        for (wxWindow* window : wxTopLevelWindows)
            if (auto* menu = dynamic_cast<NoteMenu*>(window))
                if (menu->IsShown())
                    return menu;
        return nullptr;
    }

    static bool Closed()
    {
        return WaitFor("the popup to close", [] { return Popup() == nullptr; });
    }

    static void Click(wxWindow* control)
    {
        wxMouseEvent up(wxEVT_LEFT_UP);
        up.SetEventObject(control);
        control->ProcessWindowEvent(up);
    }

    /// A key as a top-level window hears it first.
    static void Key(wxWindow* window, int code, bool shift = false)
    {
        wxKeyEvent key(wxEVT_CHAR_HOOK);
        key.m_keyCode = code;
        key.m_shiftDown = shift;
        key.SetEventObject(window);
        window->ProcessWindowEvent(key);
    }

    /// Opens the popup as Shift+F10 in the note does.
    NoteMenu* OpenByKeys()
    {
        note->textCtrl->SetFocus();
        Key(note, WXK_F10, true);
        NoteMenu* menu = Popup();
        if (menu)
            WaitFor("the menu to become active", [&] { return menu->IsActive(); });
        return menu;
    }

    /// The controls that show the keyboard by a black frame around them, as the screen shows
    /// the popup, numbered as NoteMenu::KeyboardFocus numbers them.
    static std::vector<std::size_t> ShowingFocus(NoteMenu& menu)
    {
        std::vector<wxWindow*> controls(menu.swatches.begin(), menu.swatches.end());
        controls.push_back(menu.onTopBox);
        controls.push_back(menu.wordWrapBox);
        controls.push_back(menu.setFontButton);
        const wxImage shot = Capture(&menu);
        std::vector<std::size_t> showing;
        for (std::size_t i = 0; i < controls.size(); ++i)
        {
            const wxRect frame = controls[i]->GetRect().Inflate(1);
            if (PixelAt(shot, frame.x, frame.y) == *wxBLACK &&
                PixelAt(shot, frame.GetRight(), frame.GetBottom()) == *wxBLACK &&
                PixelAt(shot, frame.x + frame.width / 2, frame.y) == *wxBLACK &&
                PixelAt(shot, frame.x, frame.y + frame.height / 2) == *wxBLACK)
                showing.push_back(i);
        }
        return showing;
    }
};
} // namespace

TEST_F(NoteMenuTest, ArrowsWalkTheSwatchGridAndDownToTheRestTabGoesThroughAll)
{
    const struct
    {
        std::size_t colour;                     ///< the note's colour, as a swatch
        std::vector<std::pair<int, bool>> keys; ///< key codes, with Shift or not
        std::size_t reached;
    } cases[] = {
        {2, {}, 2},
        {2, {{WXK_RIGHT, false}}, 2},
        {2, {{WXK_LEFT, false}}, 1},
        {0, {{WXK_UP, false}, {WXK_LEFT, false}}, 0},
        {4, {{WXK_DOWN, false}}, 7},
        {4, {{WXK_DOWN, false}, {WXK_DOWN, false}}, 9},
        {4, {{WXK_DOWN, false}, {WXK_DOWN, false}, {WXK_DOWN, false}}, 10},
        {4, {{WXK_DOWN, false}, {WXK_DOWN, false}, {WXK_DOWN, false}, {WXK_DOWN, false}}, 11},
        {8, {{WXK_DOWN, false}, {WXK_DOWN, false}}, 10},
        // Back up from the check boxes to the column it left.
        {5,
         {{WXK_DOWN, false},
          {WXK_DOWN, false},
          {WXK_DOWN, false},
          {WXK_UP, false},
          {WXK_UP, false}},
         8},
        {0, {{WXK_TAB, false}}, 1},
        {0, {{WXK_TAB, true}}, 11},
        {8, {{WXK_TAB, false}, {WXK_TAB, false}, {WXK_TAB, false}, {WXK_TAB, false}}, 0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message()
                     << "from swatch " << c.colour << ", " << c.keys.size() << " keys");
        note->SetColours(swatchTable[c.colour].colour, swatchTable[c.colour].title);
        NoteMenu* menu = OpenByKeys();
        ASSERT_NE(nullptr, menu);
        for (const auto& [code, shift] : c.keys)
            Key(menu, code, shift);
        EXPECT_EQ(menu->KeyboardFocus(), c.reached);
        EXPECT_EQ(ShowingFocus(*menu), std::vector<std::size_t>{c.reached})
            << "one control, and that one, shows it";
        Key(menu, WXK_ESCAPE);
        EXPECT_TRUE(Closed());
        EXPECT_EQ(note->GetNoteColour(), swatchTable[c.colour].colour) << "Escape changes nothing";
        EXPECT_TRUE(WaitFor("the keyboard back in the note",
                            [&] { return wxWindow::FindFocus() == note->textCtrl; }));
    }
}

TEST_F(NoteMenuTest, SpaceOrEnterChoosesWhatTheKeyboardIsOn)
{
    NoteMenu* menu = OpenByKeys();
    ASSERT_NE(nullptr, menu);
    Key(menu, WXK_DOWN);
    Key(menu, WXK_RIGHT);
    Key(menu, WXK_SPACE);
    EXPECT_TRUE(Closed());
    EXPECT_EQ(note->GetNoteColour(), swatchTable[4].colour);
    EXPECT_EQ(note->GetTitleColour(), swatchTable[4].title);

    menu = OpenByKeys();
    ASSERT_NE(nullptr, menu);
    EXPECT_EQ(menu->KeyboardFocus(), 4u) << "on the note's colour";
    for (int i = 0; i < 2; ++i)
        Key(menu, WXK_DOWN);
    Key(menu, WXK_RETURN);
    EXPECT_TRUE(Closed());
    EXPECT_TRUE(note->GetOnTop());

    menu = OpenByKeys();
    ASSERT_NE(nullptr, menu);
    EXPECT_TRUE(menu->onTopBox->GetValue());
    for (int i = 0; i < 3; ++i)
        Key(menu, WXK_DOWN);
    Key(menu, WXK_NUMPAD_ENTER);
    EXPECT_TRUE(Closed());
    EXPECT_FALSE(note->GetWordWrap());
    EXPECT_TRUE(WaitFor("the keyboard back in the note",
                        [&] { return wxWindow::FindFocus() == note->textCtrl; }));
}

TEST_F(NoteMenuTest, OpenedByThePointerItShowsTheKeyboardOnlyOnceAKeyMoves)
{
    note->SetColours(swatchTable[6].colour, swatchTable[6].title);
    NoteMenu* menu = OpenByClick();
    ASSERT_NE(nullptr, menu);
    EXPECT_FALSE(menu->KeyboardFocus().has_value());
    EXPECT_TRUE(ShowingFocus(*menu).empty());
    Key(menu, WXK_SPACE);
    EXPECT_EQ(menu, Popup()) << "Space with the keyboard on nothing chooses nothing";
    Key(menu, WXK_RIGHT);
    EXPECT_EQ(menu->KeyboardFocus(), 6u) << "the first key shows where it is, not further";
    EXPECT_EQ(ShowingFocus(*menu), std::vector<std::size_t>{6});
    // Around the swatch, which keeps its own look.
    const wxImage swatch = Capture(menu->swatches[6]);
    EXPECT_EQ(PixelAt(swatch, 12, 8), swatchTable[6].colour);
    EXPECT_NE(PixelAt(swatch, 0, 0), *wxBLACK);
}

TEST_F(NoteMenuTest, OpensAtTheReleasePointInTheTitleColourAndActive)
{
    const wxColour title(167, 230, 167);
    note->SetColours(wxColour(192, 255, 192), title);
    const wxPoint release = OnScreen(note->titlebar->menuButton, wxPoint(9, 11));
    NoteMenu* menu = OpenByClick(wxPoint(9, 11));
    ASSERT_NE(nullptr, menu);
    EXPECT_TRUE(WaitFor("the menu to open where the button was released",
                        [&] { return menu->ClientToScreen(wxPoint(0, 0)) == release; }));
    EXPECT_EQ(wxSize(88, 115), menu->GetSize());
    EXPECT_EQ(title, menu->GetBackgroundColour());
    EXPECT_EQ(long(wxSTAY_ON_TOP | wxFRAME_NO_TASKBAR | wxNO_BORDER),
              menu->GetWindowStyleFlag() & (wxSTAY_ON_TOP | wxFRAME_NO_TASKBAR | wxNO_BORDER));
    EXPECT_TRUE(menu->IsActive());
    EXPECT_EQ(title, menu->setFontButton->GetBackgroundColour());
    EXPECT_EQ(note, menu->note);
    // The popup took the pointer from the note icon, which shows its normal image again.
    ImageButton* icon = note->titlebar->menuButton;
    EXPECT_TRUE(WaitFor("the icon to show its normal image",
                        [&] { return icon->currentImage.IsSameAs(icon->normalImage); }));
}

// The leave that the popup brings when it opens under the pointer may never come on a busy
// machine; the release that opens the popup ends the icon's pressed look by itself.
TEST_F(NoteMenuTest, TheNoteIconLeavesItsPressedLookAsItOpensThePopup)
{
    ImageButton* icon = note->titlebar->menuButton;
    for (const wxEventType type : {wxEVT_LEFT_DOWN, wxEVT_LEFT_UP})
    {
        wxMouseEvent event(type);
        event.SetEventObject(icon);
        icon->ProcessWindowEvent(event);
    }
    EXPECT_TRUE(icon->currentImage.IsSameAs(icon->normalImage));
    NoteMenu* menu = Popup();
    ASSERT_NE(nullptr, menu);
    menu->Close(true);
    EXPECT_TRUE(Closed());
}

TEST_F(NoteMenuTest, ChildrenTakeTheirPlaces)
{
    NoteMenu menu(note, wxPoint(10, 10));
    for (size_t i = 0; i < 9; ++i)
    {
        EXPECT_EQ(wxRect(swatchTable[i].position, wxSize(24, 16)), menu.swatches[i]->GetRect());
        EXPECT_EQ(swatchTable[i].colour, menu.swatches[i]->GetBackgroundColour()) << i + 1;
        EXPECT_EQ("", menu.swatches[i]->GetLabel());
    }
    EXPECT_EQ(wxRect(8, 66, 72, 13), menu.onTopBox->GetRect());
    EXPECT_EQ("On Top", menu.onTopBox->label->GetLabel());
    EXPECT_EQ(wxRect(8, 81, 72, 13), menu.wordWrapBox->GetRect());
    EXPECT_EQ("Word Wrap", menu.wordWrapBox->label->GetLabel());
    EXPECT_EQ(wxRect(8, 96, 72, 17), menu.setFontButton->GetRect());
    EXPECT_EQ("Set Font", menu.setFontButton->GetLabel());
    EXPECT_EQ(long(wxNO_BORDER | wxFRAME_NO_TASKBAR),
              menu.GetWindowStyleFlag() & (wxNO_BORDER | wxFRAME_NO_TASKBAR | wxSTAY_ON_TOP));

    // The popup font fits a line of each label into its 13-pixel row.
    const wxFont font = menu.wordWrapBox->label->GetFont();
    EXPECT_EQ(font, menu.setFontButton->GetFont());
    wxMemoryDC dc;
    dc.SetFont(font);
    EXPECT_LE(dc.GetTextExtent("On Top").y, 13);
    EXPECT_LE(dc.GetTextExtent("Word Wrap").x, 57);
    EXPECT_LE(dc.GetTextExtent("Set Font").x, 70);
}

// Every swatch gives the note its colour and a title colour 25 darker, and closes the popup.
TEST_F(NoteMenuTest, EachSwatchColoursTheNoteAndCloses)
{
    for (size_t i = 0; i < 9; ++i)
    {
        SCOPED_TRACE(i + 1);
        NoteMenu* menu = OpenByClick();
        ASSERT_NE(nullptr, menu);
        // The last swatch so far keeps its title colour: the popup reads nothing from the note.
        EXPECT_EQ(note->GetTitleColour(), menu->GetBackgroundColour());
        Click(menu->swatches[i]);
        EXPECT_TRUE(Closed());
        EXPECT_EQ(swatchTable[i].colour, note->GetNoteColour());
        EXPECT_EQ(swatchTable[i].title, note->GetTitleColour());
    }
}

// With a real pointer: pressing on one swatch and releasing on another applies the second;
// releasing on the bare background applies nothing and keeps the popup.
TEST_F(NoteMenuTest, TheSwatchUnderTheReleaseCounts)
{
    NoteMenu* menu = OpenByClick();
    ASSERT_NE(nullptr, menu);
    MovePointer(Centre(menu->swatches[0]));
    PressLeft();
    MovePointer(menu->ClientToScreen(wxPoint(44, 62)));
    ReleaseLeft();
    EXPECT_EQ(menu, Popup());
    EXPECT_EQ(wxColour(255, 255, 192), note->GetNoteColour());

    MovePointer(Centre(menu->swatches[0]));
    PressLeft();
    MovePointer(Centre(menu->swatches[6]));
    ReleaseLeft();
    EXPECT_TRUE(Closed());
    EXPECT_EQ(wxColour(135, 206, 235), note->GetNoteColour());
    EXPECT_EQ(wxColour(110, 181, 210), note->GetTitleColour());
}

TEST_F(NoteMenuTest, AClickElsewhereClosesItAndChangesNothing)
{
    note->SetText("keep me");
    NoteMenu* menu = OpenByClick();
    ASSERT_NE(nullptr, menu);
    MovePointer(note->ClientToScreen(wxPoint(150, 70)));
    PressLeft();
    ReleaseLeft();
    EXPECT_TRUE(Closed());
    EXPECT_EQ(wxColour(255, 255, 192), note->GetNoteColour());
    EXPECT_FALSE(note->GetOnTop());
    EXPECT_TRUE(note->GetWordWrap());
    EXPECT_EQ("keep me", note->GetText());
}

TEST_F(NoteMenuTest, CheckBoxesShowTheNoteAndToggleIt)
{
    note->SetOnTop(true);
    note->SetText("a line long enough to wrap somewhere in a narrow note");
    NoteMenu* menu = OpenByClick();
    ASSERT_NE(nullptr, menu);
    EXPECT_TRUE(menu->onTopBox->GetValue());
    EXPECT_TRUE(menu->wordWrapBox->GetValue());
    Click(menu->onTopBox->label);
    EXPECT_TRUE(Closed());
    EXPECT_FALSE(note->GetOnTop());

    menu = OpenByClick();
    ASSERT_NE(nullptr, menu);
    EXPECT_FALSE(menu->onTopBox->GetValue());
    Click(menu->wordWrapBox->box);
    EXPECT_TRUE(Closed());
    EXPECT_FALSE(note->GetWordWrap());
    EXPECT_EQ("a line long enough to wrap somewhere in a narrow note", note->GetText());
}

namespace
{
/// The first line a command prints, or nothing.
wxString FirstLine(const wxString& command)
{
    wxArrayString lines;
    wxExecute(command, lines, wxEXEC_SYNC | wxEXEC_NODISABLE);
    return lines.empty() ? wxString() : lines[0];
}

/// Starts a timer as each modal dialog starts its own event loop, so that the timer ticks in it.
class TimerOnModal : public wxModalDialogHook
{
public:
    explicit TimerOnModal(wxTimer& timer) : timer(timer) { Register(); }
    ~TimerOnModal() override { Unregister(); }

protected:
    int Enter(wxDialog*) override
    {
        timer.StartOnce(100);
        return wxID_NONE;
    }
    void Exit(wxDialog*) override {}

private:
    wxTimer& timer;
};
} // namespace

// Set Font opens the font dialog over the note once the popup is gone (the dialog's own event
// loop deletes the popup); cancelling changes nothing.
TEST_F(NoteMenuTest, SetFontOpensTheDialogOwnedByTheNote)
{
    const wxFontData before = note->GetFontData();
    NoteMenu* menu = OpenByClick();
    ASSERT_NE(nullptr, menu);
    wxString dialog, owner, noteId;
    bool popupGone = false;
    // Runs inside the dialog's own event loop, looking again until the popup is gone and the
    // dialog shows (GTK's font chooser takes seconds to build on a busy machine) and its owner
    // is read, then cancels it.
    // A search that meets a window being destroyed prints nothing: that is simply another look.
    const wxStopWatch watch;
    wxTimer timer;
    timer.Bind(wxEVT_TIMER,
               [&](wxTimerEvent&)
               {
                   popupGone = Popup() == nullptr;
                   dialog = FirstLine("xdotool search --onlyvisible --name \"^Choose font$\"");
                   if (!dialog.empty())
                   {
                       owner =
                           FirstLine("xprop -id " + dialog + " WM_TRANSIENT_FOR").AfterLast(' ');
                       noteId = FirstLine("xdotool search --onlyvisible --name \"^Norvale$\"");
                   }
                   const bool seen =
                       popupGone && !dialog.empty() && !owner.empty() && !noteId.empty();
                   if (seen || watch.Time() > 20000)
                       wxUIActionSimulator().Char(WXK_ESCAPE);
                   else
                       timer.StartOnce(100);
               });
    const TimerOnModal start(timer);
    MovePointer(Centre(menu->setFontButton));
    PressLeft();
    ReleaseLeft();
    EXPECT_TRUE(WaitFor(
        "a dialog to show", [&] { return !dialog.empty(); }, 5000));
    unsigned long ownerId = 0;
    EXPECT_TRUE(owner.ToULong(&ownerId, 16));
    EXPECT_EQ(noteId, wxString::Format("%lu", ownerId));
    EXPECT_TRUE(popupGone);
    EXPECT_TRUE(Closed());
    EXPECT_EQ(before.GetInitialFont(), note->GetFontData().GetInitialFont());
    EXPECT_EQ(before.GetColour(), note->GetFontData().GetColour());
}

// The popup's own painting: a grey frame, a grey line under the swatches, its colour inside.
TEST_F(NoteMenuTest, PaintsItsFrameAndSeparator)
{
    NoteMenu* menu = OpenByClick();
    ASSERT_NE(nullptr, menu);
    const wxColour grey(114, 114, 114);
    const wxColour fill = menu->GetBackgroundColour();
    const wxImage shown = Capture(menu);
    ASSERT_EQ(wxSize(88, 115), shown.GetSize());
    for (int x = 0; x < 88; ++x)
    {
        EXPECT_EQ(grey, PixelAt(shown, x, 0)) << x;
        EXPECT_EQ(grey, PixelAt(shown, x, 63)) << x;
        EXPECT_EQ(grey, PixelAt(shown, x, 114)) << x;
    }
    for (int y = 0; y < 115; ++y)
    {
        EXPECT_EQ(grey, PixelAt(shown, 0, y)) << y;
        EXPECT_EQ(grey, PixelAt(shown, 87, y)) << y;
    }
    for (const wxPoint p : {wxPoint(2, 2), wxPoint(86, 62), wxPoint(1, 64), wxPoint(84, 113)})
        EXPECT_EQ(fill, PixelAt(shown, p.x, p.y)) << p.x << "," << p.y;

    // Under the pointer, "Set Font" shows a black frame.
    wxMouseEvent enter(wxEVT_ENTER_WINDOW);
    menu->setFontButton->ProcessWindowEvent(enter);
    menu->setFontButton->Update();
    EXPECT_EQ(*wxBLACK, PixelAt(Capture(menu->setFontButton), 0, 0));
}

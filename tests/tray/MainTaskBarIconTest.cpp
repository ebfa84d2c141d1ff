/*
 * Checks the tray icon's popup menu and its handling of presses without a panel to show them. The
 * events are made here and handed straight to the icon or its menu, and the icon reads its time
 * from the fixture's `now`, so a test decides how far apart two presses are. The commands act on
 * the one application object, whose notes and hide-all option are put back after each test.
 */
#include "tray/MainTaskBarIcon.h"
#include "app/MainApp.h"
#include "note/Note.h"

#include "GuiTest.h"

#include <gtest/gtest.h>
#include <wx/menu.h>
#include <wx/settings.h>

#include <chrono>
#include <memory>

namespace
{
class MainTaskBarIconTest : public testing::Test
{
protected:
    void TearDown() override
    {
        // Destroy defers the deletion of a window, and the Flush below carries it out before the
        // next test starts.
        for (Note* note : app.notes)
            note->Destroy();
        app.notes.clear();
        app.hideAll = false;
        Flush();
    }

    void Press()
    {
        wxTaskBarIconEvent press(wxEVT_TASKBAR_LEFT_DOWN, &icon);
        icon.ProcessEvent(press);
    }

    // Asks for the mark with an update event, as the toolkit does. GetSetChecked is false when no
    // handler set a mark, so an event nobody answered counts as unchecked.
    bool Checked(wxMenu& menu, int id)
    {
        wxUpdateUIEvent update(id);
        update.SetEventObject(&menu);
        menu.ProcessEvent(update);
        return update.GetSetChecked() && update.GetChecked();
    }

    MainApp& app = wxGetApp();
    /// The time the icon reads: presses are as far apart as a test moves it on.
    std::chrono::steady_clock::time_point now;
    // Declared after `app` and `now`, because its initialiser uses the first and its clock reads
    // the second.
    MainTaskBarIcon icon{app.ActionsOfTheTray(), [this] { return now; }};
};
} // namespace

TEST_F(MainTaskBarIconTest, MenuHoldsTheGlobalCommandsInOrder)
{
    std::unique_ptr<wxMenu> menu(icon.CreatePopupMenu());
    const struct
    {
        int id;
        const char* label;
        wxItemKind kind;
    } expected[] = {
        {ID_NEW_STICKY, "&New Sticky", wxITEM_NORMAL},
        {ID_ALL_NOTES, "All No&tes...", wxITEM_NORMAL},
        {ID_HIDE_ALL, "&Hide All", wxITEM_CHECK},
        {ID_DEFAULT_FONT, "&Default Font", wxITEM_NORMAL},
        {wxID_SEPARATOR, "", wxITEM_SEPARATOR},
        {ID_AUTO_START, "&Auto Start", wxITEM_CHECK},
        {wxID_SEPARATOR, "", wxITEM_SEPARATOR},
        {ID_HELP, "&Help", wxITEM_NORMAL},
        {ID_ABOUT, "&About", wxITEM_NORMAL},
        {wxID_SEPARATOR, "", wxITEM_SEPARATOR},
        {ID_EXIT, "E&xit", wxITEM_NORMAL},
    };
    ASSERT_EQ(std::size(expected), menu->GetMenuItemCount());
    // The table is built from the same constants as the menu, so only plain numbers can pin their
    // values.
    EXPECT_EQ(10001, ID_NEW_STICKY);
    EXPECT_EQ(10007, ID_EXIT);
    for (size_t i = 0; i < std::size(expected); ++i)
    {
        const wxMenuItem* item = menu->FindItemByPosition(i);
        EXPECT_EQ(expected[i].kind, item->GetKind()) << i;
        if (expected[i].kind == wxITEM_SEPARATOR)
            continue;
        EXPECT_EQ(expected[i].id, item->GetId()) << i;
        EXPECT_EQ(expected[i].label, item->GetItemLabel()) << i;
        EXPECT_EQ("", item->GetHelp()) << i;
    }
}

TEST_F(MainTaskBarIconTest, HideAllCheckMarkFollowsTheOption)
{
    // The second false shows that the mark also goes away again.
    for (const bool hidden : {false, true, false})
    {
        app.hideAll = hidden;
        std::unique_ptr<wxMenu> menu(icon.CreatePopupMenu());
        EXPECT_EQ(hidden, Checked(*menu, ID_HIDE_ALL));
        // The toolkit shows the menu as it was built: the mark must be there already.
        EXPECT_EQ(hidden, menu->IsChecked(ID_HIDE_ALL));
    }
}

TEST_F(MainTaskBarIconTest, TwoPressesWithinTheDoubleClickTimeMakeANote)
{
    const std::chrono::milliseconds doubleClick(wxSystemSettings::GetMetric(wxSYS_DCLICK_MSEC));
    Press();
    EXPECT_TRUE(app.notes.empty());
    // The limit counts as inside: presses exactly this far apart still pair, while one millisecond
    // more, in the next test, makes two single clicks.
    now += doubleClick;
    Press();
    ASSERT_EQ(1u, app.notes.size());
    EXPECT_TRUE(app.notes[0]->IsShown());
    // A third press starts a new click rather than completing another double-click.
    now += std::chrono::milliseconds(1);
    Press();
    EXPECT_EQ(1u, app.notes.size());
}

TEST_F(MainTaskBarIconTest, PressesFurtherApartThanTheDoubleClickTimeAreSingleClicks)
{
    Press();
    now += std::chrono::milliseconds(wxSystemSettings::GetMetric(wxSYS_DCLICK_MSEC) + 1);
    Press();
    EXPECT_TRUE(app.notes.empty());
}

TEST_F(MainTaskBarIconTest, NewStickyWhileHiddenClearsTheCheckMark)
{
    app.hideAll = true;
    wxCommandEvent command(wxEVT_MENU, ID_NEW_STICKY);
    icon.OnMenuNewSticky(command);
    EXPECT_FALSE(app.hideAll);
    std::unique_ptr<wxMenu> menu(icon.CreatePopupMenu());
    EXPECT_FALSE(Checked(*menu, ID_HIDE_ALL));
}

/*
 * Opens real about boxes, feeds their link synthesized key and mouse events, and judges the
 * outcome by the state of the windows and by what reached the browser. The stub in PATH appends to
 * a record file, and Calls() turns that file into a list the tests compare. A closed box is
 * destroyed some time later, so the closing tests hold weak references and wait for them to go
 * null. Painting and placement lag behind the calls too, hence the waits before those checks.
 */
#include "dialogs/AboutBox.h"
#include "app/ProgramInfo.h"
#include "controls/ColorButton.h"

#include "GuiTest.h"

#include <gtest/gtest.h>
#include <wx/ffile.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>
#include <wx/tokenzr.h>
#include <wx/utils.h>
#include <wx/weakref.h>

#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include <gtk/gtk.h>

namespace
{
/// Where the X server has the window's outer corner, which is what the user sees; wx's cached
/// position can be ahead of it while openbox places the window.
wxPoint ScreenPosition(const wxWindow& window)
{
    wxPoint position = window.GetPosition();
    // A widget has no GdkWindow until it is realized; the cached position then stays the answer.
    if (GdkWindow* gdkWindow = gtk_widget_get_window(window.GetHandle()))
        gdk_window_get_root_origin(gdkWindow, &position.x, &position.y);
    return position;
}

const std::string site = "https://norvale.app";

/// Puts a stub xdg-open first in PATH that records its arguments, one call per line.
class AboutBoxTest : public testing::Test
{
protected:
    void SetUp() override
    {
        callsPath = dir.Path() + "/calls";
        const wxString stub = dir.Path() + "/xdg-open";
        // The temporary file object closes at the end of this statement, so the script is complete
        // on disk before anything runs it. "$*" joins the arguments of a call into one line, and
        // >> keeps earlier calls, so lines can be counted as calls.
        wxFFile(stub, "w").Write("#!/bin/sh\nprintf '%s\\n' \"$*\" >> '" + callsPath + "'\n");
        // Without the execute bit the PATH search would pass over the stub and go on to a real
        // xdg-open further along.
        chmod(stub.utf8_str(), 0755);
        wxGetEnv("PATH", &savedPath);
        wxSetEnv("PATH", dir.Path() + ":" + savedPath);
    }

    void TearDown() override
    {
        for (auto& box : boxes)
            if (box)
                box->Destroy();
        // Destroy() merely queues a top-level window for deletion, so the queue is worked off
        // here, before PATH is put back.
        Flush();
        wxSetEnv("PATH", savedPath);
    }

    AboutBox* OpenBox()
    {
        auto* box = new AboutBox(nullptr, "About Norvale");
        box->Show(true);
        // The list keeps a weak reference: a box that a test closes turns null here, and
        // TearDown() skips it instead of destroying it twice.
        boxes.emplace_back(box);
        Flush();
        return box;
    }

    static ColorButton* LinkOf(wxWindow* box)
    {
        for (wxWindow* child : box->GetChildren())
            if (auto* link = dynamic_cast<ColorButton*>(child))
                return link;
        return nullptr;
    }

    // The record does not exist until the stub first runs, which reads as no calls. With a
    // whitespace delimiter the tokenizer drops empty tokens, so the newline that ends the record
    // adds no entry: "a\nb\n" gives two calls.
    std::vector<std::string> Calls() const
    {
        wxString text;
        if (wxFileExists(callsPath))
            wxFFile(callsPath).ReadAll(&text);
        std::vector<std::string> calls;
        for (const wxString& line : wxStringTokenize(text, "\n"))
            calls.push_back(line.utf8_string());
        return calls;
    }

    /// Gives a wrongly started browser stub the time to show up in the record.
    void SettleBrowser()
    {
        // That nothing happens cannot be waited for as a condition, so this spends a fixed time,
        // at least 20 x 10 ms = 200 ms.
        for (int i = 0; i < 20; ++i)
        {
            Flush();
            wxMilliSleep(10);
        }
    }

    TempDir dir;
    wxString callsPath;
    wxString savedPath;
    std::vector<wxWeakRef<AboutBox>> boxes;
};

TEST_F(AboutBoxTest, ShowsItsContentFittedAtTheCentredCorner)
{
    AboutBox* box = OpenBox();
    EXPECT_EQ(box->GetTitle(), "About Norvale");
    EXPECT_EQ(box->GetName(), "dialog");
    EXPECT_FALSE(box->HasFlag(wxRESIZE_BORDER));

    const wxWindowList& children = box->GetChildren();
    // Fatal, because the children are indexed next; they stand in the order in which they were
    // added to the box.
    ASSERT_EQ(children.size(), 5u);
    auto* name = dynamic_cast<wxStaticText*>(children[0]);
    auto* picture = dynamic_cast<wxStaticBitmap*>(children[1]);
    auto* version = dynamic_cast<wxStaticText*>(children[2]);
    auto* rights = dynamic_cast<wxStaticText*>(children[3]);
    auto* link = dynamic_cast<ColorButton*>(children[4]);
    ASSERT_TRUE(name && picture && version && rights && link);

    EXPECT_EQ(name->GetLabel(), "Norvale");
    EXPECT_EQ(name->GetFont().GetPointSize(), 14);
    EXPECT_EQ(picture->GetBitmap().GetSize(), wxSize(32, 32));
    EXPECT_TRUE(picture->GetBitmap().GetMask() != nullptr);
    // The version the build was configured with, the one the package carries.
    EXPECT_EQ(version->GetLabel(), wxString("Version ") + programVersion);
    EXPECT_EQ(version->GetFont().GetPointSize(), 8);
    EXPECT_FALSE(rights->GetLabel().empty());
    EXPECT_FALSE(rights->GetLabel().Contains("\n"));
    EXPECT_EQ(rights->GetFont().GetPointSize(), 8);

    EXPECT_EQ(link->GetLabel(), "norvale.app");
    EXPECT_EQ(link->GetFont().GetPointSize(), 10);
    EXPECT_TRUE(link->GetFont().GetUnderlined());
    EXPECT_FALSE(name->GetFont().GetUnderlined());
    EXPECT_EQ(link->GetForegroundColour(), wxColour(0, 0, 250));
    EXPECT_TRUE(WaitFor("the link drawn without its focus frame",
                        [&] { return link->PaintedFrameColour() == link->GetBackgroundColour(); }))
        << "a frame shows at rest";
    // The events go straight to the link's handlers, so the test does not depend on where the real
    // pointer is.
    wxMouseEvent enter(wxEVT_ENTER_WINDOW);
    link->ProcessWindowEvent(enter);
    EXPECT_TRUE(WaitFor("the link drawn with its focus frame",
                        [&] { return link->PaintedFrameColour() == wxColour(81, 81, 81); }));
    wxMouseEvent leave(wxEVT_LEAVE_WINDOW);
    link->ProcessWindowEvent(leave);

    // The box is fitted to its content, which is also its minimum size...
    EXPECT_EQ(box->GetClientSize(), box->GetSizer()->GetMinSize());
    EXPECT_EQ(box->GetMinSize(), box->GetSize());
    // ...and keeps the corner of a 200 x 185 window centred on the screen, where the window
    // manager shows it. Until openbox has moved the new frame there, both wxGTK's record of the
    // place and the X server's can read (0,0); on a busy machine that outlasts a Flush().
    auto* reference = new wxDialog(nullptr, wxID_ANY, "reference", wxPoint(0, 0), wxSize(200, 185));
    // The reference is never shown, so no window manager moves it and its position is the plain
    // calculation. On a 1280 x 800 area that is (1280 - 200) / 2 = 540 and (800 - 185) / 2 = 307.
    reference->Centre(wxBOTH | wxCENTRE_ON_SCREEN);
    const wxPoint centred = reference->GetPosition();
    reference->Destroy();
    // The result of the wait is left aside: the comparison after it fails in the same case and
    // prints both points.
    WaitFor("the box to stand centred", [&] { return ScreenPosition(*box) == centred; });
    EXPECT_EQ(ScreenPosition(*box), centred);
}

TEST_F(AboutBoxTest, KeysOnTheLink)
{
    const struct
    {
        int key;
        bool opens;
        bool closes;
    } cases[] = {
        {WXK_ESCAPE, false, true}, {WXK_RETURN, true, true},  {WXK_NUMPAD_ENTER, true, true},
        {'A', false, false},       {WXK_SPACE, false, false}, {WXK_TAB, false, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.key);
        // All cases share one fixture and the stub appends. With the line from Return still there,
        // the keypad Enter case would count two calls where it waits for exactly one.
        unlink(callsPath.utf8_str());
        wxWeakRef<AboutBox> box = OpenBox();
        ColorButton* link = LinkOf(box);
        wxKeyEvent key(wxEVT_KEY_DOWN);
        key.m_keyCode = c.key;
        key.SetEventObject(link);
        link->ProcessWindowEvent(key);

        if (c.opens)
            EXPECT_TRUE(WaitFor("one call to the browser", [&] { return Calls().size() == 1; }));
        else
            SettleBrowser();
        EXPECT_EQ(Calls(), c.opens ? std::vector<std::string>{site} : std::vector<std::string>{});
        // The weak reference turns null when the box is destroyed, so a box that was merely hidden
        // would not pass.
        if (c.closes)
            EXPECT_TRUE(WaitFor("the box to close", [&] { return !box; }));
        else
            EXPECT_TRUE(box && box->IsShown());
    }
}

TEST_F(AboutBoxTest, ReleaseOverTheLinkOpensTheSiteAndCloses)
{
    wxWeakRef<AboutBox> box = OpenBox();
    ColorButton* link = LinkOf(box);
    wxMouseEvent up(wxEVT_LEFT_UP);
    up.SetPosition(wxPoint(link->GetClientSize().x / 2, link->GetClientSize().y / 2));
    up.SetEventObject(link);
    link->ProcessWindowEvent(up);

    // The stub runs as a process of its own and may write its line after the box has gone, so each
    // effect has its own wait.
    EXPECT_TRUE(WaitFor("the box to close", [&] { return !box; }));
    EXPECT_TRUE(WaitFor("one call to the browser", [&] { return Calls().size() == 1; }));
    EXPECT_EQ(Calls(), std::vector<std::string>{site});
}

TEST_F(AboutBoxTest, ClosingOneBoxLeavesTheOthersOpen)
{
    wxWeakRef<AboutBox> first = OpenBox();
    wxWeakRef<AboutBox> second = OpenBox();
    first->Close();
    EXPECT_TRUE(WaitFor("the first box to close", [&] { return !first; }));
    EXPECT_TRUE(second && second->IsShown());
}
} // namespace

// The wait for the window manager to put the shown windows on the screen, checked against what
// the X server itself reports.
#include "platform/ShownWindowsWait.h"

#include "GuiTest.h"

#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <wx/frame.h>

#include <chrono>
#include <memory>

// Last: Xlib defines macros (None, Bool, Status) that clash with names in the headers above.
#include <X11/Xlib.h>
#include <gdk/gdkx.h>

namespace
{
using namespace std::chrono_literals;

/// Whether the X server shows the frame's window, as opposed to GTK having asked it to.
bool MappedOnServer(const wxFrame& frame)
{
    GdkWindow* window = gtk_widget_get_window(frame.GetHandle());
    if (window == nullptr)
        return false;
    XWindowAttributes attributes;
    if (XGetWindowAttributes(GDK_WINDOW_XDISPLAY(window), GDK_WINDOW_XID(window), &attributes) == 0)
        return false;
    return attributes.map_state == IsViewable;
}

class ShownWindowsWaitTest : public ::testing::Test
{
protected:
    wxFrame* NewFrame()
    {
        auto* frame = new wxFrame(nullptr, wxID_ANY, "frame", wxPoint(100, 100), wxSize(200, 100),
                                  wxBORDER_NONE);
        frames.push_back(frame);
        return frame;
    }

    void TearDown() override
    {
        for (wxFrame* frame : frames)
            frame->Destroy();
        Flush();
    }

    std::vector<wxFrame*> frames;
};

TEST_F(ShownWindowsWaitTest, CallsBackOnceEveryShownWindowIsOnTheScreen)
{
    ShownWindowsWait wait;
    wxFrame* first = NewFrame();
    wxFrame* second = NewFrame();
    NewFrame(); // never shown: nothing to wait for
    first->Show();
    second->Show();
    int calls = 0;
    bool bothMapped = false;
    // A limit far beyond the test's own wait: only the map events can end it in time.
    wait.Wait(60s,
              [&]
              {
                  ++calls;
                  bothMapped = MappedOnServer(*first) && MappedOnServer(*second);
              });
    ASSERT_TRUE(WaitFor(
        "a call", [&] { return calls > 0; }, 10000));
    EXPECT_TRUE(bothMapped);
    Flush();
    EXPECT_EQ(calls, 1);
}

TEST_F(ShownWindowsWaitTest, WindowsMappedBeforeTheWaitDoNotHoldItUp)
{
    ShownWindowsWait wait;
    wxFrame* frame = NewFrame();
    frame->Show();
    ASSERT_TRUE(
        WaitFor("the frame to be mapped on the X server", [&] { return MappedOnServer(*frame); }));
    // The server's answer can come before GTK has handled the map event it sent.
    Flush();
    bool called = false;
    wait.Wait(60s, [&] { called = true; });
    EXPECT_TRUE(WaitFor(
        "the call", [&] { return called; }, 10000));
}

TEST_F(ShownWindowsWaitTest, AWindowThatNeverMapsEndsTheWaitAtItsLimitAndADestroyedWaitNeverCalls)
{
    auto early = std::make_unique<ShownWindowsWait>();
    ShownWindowsWait late;
    wxFrame* frame = NewFrame();
    frame->Show();
    bool earlyCalled = false;
    bool lateCalled = false;
    early->Wait(100ms, [&] { earlyCalled = true; });
    late.Wait(300ms, [&] { lateCalled = true; });
    // Gone before the server could map it: its map event never comes.
    frame->Destroy();
    frames.clear();
    early.reset();
    ASSERT_TRUE(WaitFor(
        "the late call", [&] { return lateCalled; }, 10000));
    EXPECT_FALSE(earlyCalled);
}
} // namespace

// Runs the GUI tests inside a live application: the app object is a MainApp, as in the
// program, so wxGetApp() and the notes list work; it only skips the instance lock and the
// main window, which the tests build themselves where they need them.
#include "app/MainApp.h"

#include <gtest/gtest.h>
#include <wx/evtloop.h>
#include <wx/log.h>

#include <cstdlib>
#include <memory>

MainApp& wxGetApp()
{
    return *static_cast<MainApp*>(wxApp::GetInstance());
}

namespace
{
class TestApp : public MainApp
{
public:
    bool OnInit() override
    {
        closing = false;
        SetDefaultOptions();
        SetAppName("BrightfoldNorvale");
        return true;
    }

    void Reopen() { closing = false; }

    /// The tests read what the user is told from the toolkit's log (see WarningLog).
    void Warn(const wxString& message) override
    {
        MainApp::Warn(message);
        wxLogWarning("%s", message);
    }

    int OnRun() override
    {
        std::unique_ptr<wxEventLoopBase> loop(CreateMainLoop());
        wxEventLoopActivator activator(loop.get());
        return RUN_ALL_TESTS();
    }
};
} // namespace

void ReopenApp()
{
    static_cast<TestApp&>(wxGetApp()).Reopen();
}

int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    // Listing the tests needs no display.
    if (testing::GTEST_FLAG(list_tests))
        return RUN_ALL_TESTS();
    setenv("NO_AT_BRIDGE", "1", 1);
    // No session bus unless a test brings its own: GLib would otherwise launch one for the tray.
    setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/norvale-test-bus", 1);
    wxApp::SetInstance(new TestApp);
    return wxEntry(argc, argv);
}

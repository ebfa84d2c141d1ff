/*
 * Runs a benchmark inside a live wx application. RunBench installs the object before wxEntry,
 * which calls OnInit and then OnRun; there Measure stands in for the main loop. XDG_DATA_HOME is
 * set before Measure runs, and the folder is deleted once it returns.
 */
#include "BenchApp.h"

#include <wx/evtloop.h>
#include <wx/filename.h>
#include <wx/utils.h>

#include <cstdio>
#include <cstdlib>
#include <memory>

MainApp& wxGetApp()
{
    return *static_cast<MainApp*>(wxApp::GetInstance());
}

double Since(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
        .count();
}

void Settle()
{
    for (int i = 0; i < 20; ++i)
    {
        wxTheApp->Yield(true);
        wxTheApp->ProcessIdle();
    }
}

void SettleAWhile()
{
    for (int i = 0; i < 10; ++i)
    {
        wxMilliSleep(100);
        Settle();
    }
}

bool BenchApp::OnInit()
{
    SetDefaultOptions();
    SetAppName("BrightfoldNorvale");
    return true;
}

int BenchApp::OnRun()
{
    // Made active but never run: the Yield calls in Settle dispatch the events.
    std::unique_ptr<wxEventLoopBase> loop(CreateMainLoop());
    wxEventLoopActivator activator(loop.get());
    // A writable array, since mkdtemp replaces the X's in place.
    char scratch[] = "/tmp/norvale-bench-XXXXXX";
    const wxString home = mkdtemp(scratch);
    wxSetEnv("XDG_DATA_HOME", home);
    const wxString dir = home + "/BrightfoldNorvale/15";
    wxFileName::Mkdir(dir, 0700, wxPATH_MKDIR_FULL);
    Measure(std::string(dir.utf8_str()) + "/norvale.bin");
    wxFileName::Rmdir(home, wxPATH_RMDIR_RECURSIVE);
    return 0;
}

bool ReadFloorFlag(const wxApp& app, int count, const char* usage, bool& floor, int& first)
{
    floor = app.argc > 1 && app.argv[1] == "-f";
    first = floor ? 2 : 1;
    // With -f and a count of 1, first is 2 and argc must be 3.
    if (app.argc == first + count)
        return true;
    std::fprintf(stderr, "usage: %s\n", usage);
    return false;
}

int RunBench(BenchApp* app, int argc, char** argv)
{
    wxApp::SetInstance(app);
    return wxEntry(argc, argv);
}

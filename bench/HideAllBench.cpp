// Hide All and showing the notes again, for instruction counts under callgrind, in a live
// application on the display in $DISPLAY (with a window manager):
//   valgrind --tool=callgrind --instr-atstart=no hide_bench [-f] NOTES
// Norvale loads NOTES notes (the start-up comparison's) and turns Hide All on and off again;
// with -f the floor builds the same windows and hides and shows each. Instructions are counted
// from each command until every window is unmapped or mapped and the toolkit is idle, dumped
// apart for hiding and for showing again.
#include "BenchApp.h"
#include "FloorWindows.h"

#include "app/NotesFile.h"
#include "note/Note.h"
#include "storage/DataFile.h"

#include <gtk/gtk.h>
#include <valgrind/callgrind.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <vector>

namespace
{
/// Lets the toolkit work until every window is viewable (or none is), then settles.
void SettleUntil(const std::vector<wxTopLevelWindow*>& windows, bool viewable)
{
    const auto done = [&]
    {
        for (wxTopLevelWindow* window : windows)
        {
            GdkWindow* gdk = gtk_widget_get_window(window->GetHandle());
            if (!gdk || (gdk_window_is_viewable(gdk) != 0) != viewable)
                return false;
        }
        return true;
    };
    for (int round = 0; round < 100000 && !done(); ++round)
        wxTheApp->Yield(true);
    Settle();
}

class HideAllBenchApp : public BenchApp
{
public:
    bool OnInit() override
    {
        BenchApp::OnInit();
        int first = 0;
        if (!ReadFloorFlag(*this, 1, "hide_bench [-f] NOTES", floor, first))
            return false;
        count = std::atoi(argv[first].utf8_str());
        return true;
    }

private:
    void Measure(const std::string& path) override
    {
        std::vector<wxTopLevelWindow*> windows;
        if (floor)
            for (FloorFrame* frame : BuildFloorNotes(count))
                windows.push_back(frame);
        else
        {
            std::vector<StoredNote> stored;
            for (int i = 0; i < count; ++i)
                stored.push_back(BenchStoredNote(i, BenchNoteText(i).utf8_string()));
            std::ofstream(path, std::ios::binary) << WriteDataFile(StoredOptions(), stored);
            wxGetApp().File().LoadNotes();
            for (Note* note : notes)
                windows.push_back(note);
        }
        SettleUntil(windows, true);

        CALLGRIND_START_INSTRUMENTATION;
        ShowAll(windows, false);
        SettleUntil(windows, false);
        CALLGRIND_DUMP_STATS_AT("hide");
        ShowAll(windows, true);
        SettleUntil(windows, true);
        CALLGRIND_DUMP_STATS_AT("show");
        CALLGRIND_STOP_INSTRUMENTATION;
        std::printf("%s: %d notes hidden and shown\n", floor ? "floor" : "norvale", count);
    }

    void ShowAll(const std::vector<wxTopLevelWindow*>& windows, bool show)
    {
        if (!floor)
        {
            ToggleHideAll();
            return;
        }
        for (wxTopLevelWindow* window : windows)
            window->Show(show);
    }

    bool floor = false;
    int count = 0;
};
} // namespace

int main(int argc, char** argv)
{
    return RunBench(new HideAllBenchApp, argc, argv);
}

// Times the start-up load and a save of data files with many notes, in a live application on
// the display in $DISPLAY:  load_bench [notes...]
#include "app/MainApp.h"
#include "note/Note.h"
#include "storage/DataFile.h"
#include "storage/NoteStorage.h"

#include <wx/evtloop.h>
#include <wx/filename.h>
#include <wx/utils.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <vector>

MainApp& wxGetApp()
{
    return *static_cast<MainApp*>(wxApp::GetInstance());
}

namespace
{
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

class BenchApp : public MainApp
{
public:
    bool OnInit() override
    {
        SetDefaultOptions();
        SetAppName("BrightfoldNorvale");
        for (int i = 1; i < argc; ++i)
            counts.push_back(std::atoi(argv[i].utf8_str()));
        if (counts.empty())
            counts = {10, 100, 300};
        return true;
    }

    int OnRun() override
    {
        std::unique_ptr<wxEventLoopBase> loop(CreateMainLoop());
        wxEventLoopActivator activator(loop.get());
        char scratch[] = "/tmp/norvale-bench-XXXXXX";
        const wxString home = mkdtemp(scratch);
        wxSetEnv("XDG_DATA_HOME", home);
        const wxString dir = home + "/BrightfoldNorvale/15";
        wxFileName::Mkdir(dir, 0700, wxPATH_MKDIR_FULL);

        std::printf("%8s %12s %12s\n", "notes", "load ms", "save ms");
        for (const int count : counts)
        {
            std::vector<StoredNote> notes(static_cast<size_t>(count));
            for (int i = 0; i < count; ++i)
            {
                notes[size_t(i)].rect = NoteRect{20 + (i * 7) % 900, 20 + (i * 5) % 600, 200, 100};
                notes[size_t(i)].onTop = i % 10 == 0;
                notes[size_t(i)].font.faceName = "Sans";
                notes[size_t(i)].font.pointSize = 10;
                notes[size_t(i)].text = wxString::Format("Note %d\nwith two lines", i);
            }
            std::ofstream(std::string(dir.utf8_str()) + "/norvale.bin", std::ios::binary)
                << WriteDataFile(StoredOptions(), notes);

            auto start = std::chrono::steady_clock::now();
            LoadNotes();
            Settle();
            const double load = Since(start);
            start = std::chrono::steady_clock::now();
            SaveNotes();
            const double save = Since(start);
            std::printf("%8d %12.1f %12.1f\n", count, load, save);

            DestroyAllNotes();
            notes.clear();
            this->notes.clear();
            Settle();
        }
        wxFileName::Rmdir(home, wxPATH_RMDIR_RECURSIVE);
        return 0;
    }

private:
    std::vector<int> counts;
};
} // namespace

int main(int argc, char** argv)
{
    wxApp::SetInstance(new BenchApp);
    return wxEntry(argc, argv);
}

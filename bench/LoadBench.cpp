// Times the start-up load and a save of data files with many notes, in a live application on
// the display in $DISPLAY:  load_bench [notes...]
#include "BenchApp.h"

#include "storage/DataFile.h"
#include "app/NotesFile.h"
#include "storage/DataFileStore.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <vector>

namespace
{
// For each count, writes a data file, times loading and saving it, then destroys the notes so that
// the next count starts with none.
class LoadBenchApp : public BenchApp
{
public:
    bool OnInit() override
    {
        BenchApp::OnInit();
        for (int i = 1; i < argc; ++i)
            counts.push_back(std::atoi(argv[i].utf8_str()));
        if (counts.empty())
            counts = {10, 100, 300};
        return true;
    }

private:
    void Measure(const std::string& dataFile) override
    {
        std::printf("%8s %12s %12s\n", "notes", "load ms", "save ms");
        for (const int count : counts)
        {
            std::vector<StoredNote> notes(static_cast<size_t>(count));
            for (int i = 0; i < count; ++i)
            {
                // The remainders keep notes within 900 by 600 offsets: note 130 lands at x 20 +
                // 910 % 900 = 30, y 20 + 650 % 600 = 70.
                notes[size_t(i)].rect = NoteRect{20 + (i * 7) % 900, 20 + (i * 5) % 600, 200, 100};
                notes[size_t(i)].onTop = i % 10 == 0;
                notes[size_t(i)].font.faceName = "Sans";
                notes[size_t(i)].font.pointSize = 10;
                notes[size_t(i)].text = "Note " + std::to_string(i) + "\nwith two lines";
            }
            // The temporary stream closes at the end of this statement, so the file is complete
            // before LoadNotes is timed.
            std::ofstream(dataFile, std::ios::binary) << WriteDataFile(StoredOptions(), notes);

            auto start = std::chrono::steady_clock::now();
            wxGetApp().File().LoadNotes();
            // Inside the timed span, so the load figure includes the events and idle work that
            // follow it; the save figure has no such part.
            Settle();
            const double load = Since(start);
            start = std::chrono::steady_clock::now();
            wxGetApp().File().SaveNotes();
            const double save = Since(start);
            std::printf("%8d %12.1f %12.1f\n", count, load, save);

            DestroyAllNotes();
            notes.clear();
            // The inherited list, which the local vector of stored notes hides.
            this->notes.clear();
            Settle();
        }
    }

    std::vector<int> counts;
};
} // namespace

int main(int argc, char** argv)
{
    return RunBench(new LoadBenchApp, argc, argv);
}

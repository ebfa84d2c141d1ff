// Times the save that a pause in typing makes, with many notes loaded into a live application on
// the display in $DISPLAY:  autosave_bench [notes] [text bytes per note...]
// For each text size: loads the notes, types a character into one shown note, and times twenty
// saves of everything (the autosave writes the whole file like every other save), and apart
// from that the part of a save that gathers the notes' values and formats the file.
#include "BenchApp.h"
#include "BenchNotes.h"

#include "note/Note.h"
#include "note/NoteTextCtrl.h"
#include "storage/DataFile.h"
#include "app/NoteWindows.h"
#include "app/NotesFile.h"
#include "storage/DataFileStore.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <vector>

namespace
{
/// The values a save gathers from the notes, formatted as the file: a save without the disk.
std::string SavedBytes(const std::vector<Note*>& notes)
{
    std::vector<StoredNote> stored;
    for (const Note* note : notes)
        stored.push_back(DescribeNote(*note));
    return WriteDataFile(StoredOptions(), stored);
}

double Median(std::vector<double> times)
{
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

class AutoSaveBenchApp : public BenchApp
{
public:
    bool OnInit() override
    {
        BenchApp::OnInit();
        if (argc > 1)
            count = std::atoi(argv[1].utf8_str());
        for (int i = 2; i < argc; ++i)
            sizes.push_back(static_cast<size_t>(std::atoi(argv[i].utf8_str())));
        if (sizes.empty())
            sizes = {100, 2000, 10000};
        return true;
    }

private:
    void Measure(const std::string& path) override
    {
        std::printf("%8s %12s %10s %12s %12s %12s\n", "notes", "text bytes", "file KB", "save ms",
                    "max save ms", "format ms");
        for (const size_t size : sizes)
        {
            std::vector<StoredNote> stored(static_cast<size_t>(count));
            for (int i = 0; i < count; ++i)
            {
                stored[size_t(i)].rect = NoteRect{20 + (i * 7) % 900, 20 + (i * 5) % 600, 200, 100};
                stored[size_t(i)].font.faceName = "Sans";
                stored[size_t(i)].font.pointSize = 10;
                stored[size_t(i)].text = BenchLines(size);
            }
            std::ofstream(path, std::ios::binary) << WriteDataFile(StoredOptions(), stored);
            wxGetApp().File().LoadNotes();
            Settle();

            notes.front()->textCtrl->WriteText("x");
            std::vector<double> saves;
            std::vector<double> formats;
            for (int run = 0; run < 20; ++run)
            {
                auto start = std::chrono::steady_clock::now();
                wxGetApp().File().SaveNotes();
                saves.push_back(Since(start));
                start = std::chrono::steady_clock::now();
                SavedBytes(notes);
                formats.push_back(Since(start));
            }
            std::ifstream file(path, std::ios::binary | std::ios::ate);
            std::printf("%8d %12zu %10.0f %12.1f %12.1f %12.1f\n", count, size,
                        static_cast<double>(file.tellg()) / 1024, Median(saves),
                        *std::max_element(saves.begin(), saves.end()), Median(formats));

            DestroyAllNotes();
            notes.clear();
            Settle();
        }
    }

    int count = 300;
    std::vector<size_t> sizes;
};
} // namespace

int main(int argc, char** argv)
{
    return RunBench(new AutoSaveBenchApp, argc, argv);
}

// The save after a key typed into one note, for instruction counts under callgrind, in a live
// application on the display in $DISPLAY:
//   valgrind --tool=callgrind --instr-atstart=no save_bench NOTES BYTES
// Loads NOTES notes of BYTES bytes of text each, types a key into the first, and counts the
// save that follows (gathering the notes, formatting the file, writing it) and nothing else.
#include "BenchApp.h"
#include "BenchNotes.h"

#include "app/NotesFile.h"
#include "note/Note.h"
#include "note/NoteTextCtrl.h"
#include "storage/DataFile.h"

#include <valgrind/callgrind.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <vector>

namespace
{
class SaveBenchApp : public BenchApp
{
public:
    bool OnInit() override
    {
        BenchApp::OnInit();
        if (argc != 3)
        {
            std::fprintf(stderr, "usage: save_bench NOTES BYTES\n");
            return false;
        }
        count = std::atoi(argv[1].utf8_str());
        bytes = static_cast<size_t>(std::atol(argv[2].utf8_str()));
        return true;
    }

private:
    void Measure(const std::string& path) override
    {
        const std::string text = BenchLines(bytes);
        std::vector<StoredNote> stored(static_cast<size_t>(count));
        for (int i = 0; i < count; ++i)
        {
            stored[size_t(i)].rect = NoteRect{20 + (i * 7) % 900, 20 + (i * 5) % 600, 200, 100};
            stored[size_t(i)].font.faceName = "Sans";
            stored[size_t(i)].font.pointSize = 10;
            stored[size_t(i)].text = text;
        }
        std::ofstream(path, std::ios::binary) << WriteDataFile(StoredOptions(), stored);
        wxGetApp().File().LoadNotes();
        Settle();
        // A first save, as the program makes one soon after a start.
        wxGetApp().File().SaveNotes();
        notes.front()->textCtrl->WriteText("x");

        CALLGRIND_START_INSTRUMENTATION;
        const bool saved = wxGetApp().File().SaveNotes();
        CALLGRIND_DUMP_STATS_AT("save");
        CALLGRIND_STOP_INSTRUMENTATION;

        std::ifstream file(path, std::ios::binary | std::ios::ate);
        std::printf("%d notes of %zu bytes: saved %s, file %lld bytes\n", count, bytes,
                    saved ? "yes" : "NO", static_cast<long long>(file.tellg()));
        if (!saved)
            std::exit(1);
    }

    int count = 1;
    size_t bytes = 0;
};
} // namespace

int main(int argc, char** argv)
{
    return RunBench(new SaveBenchApp, argc, argv);
}

// The All Notes window, for instruction counts under callgrind, in a live application on the
// display in $DISPLAY:
//   valgrind --tool=callgrind --instr-atstart=no all_notes_bench NOTES BYTES LAST
// Loads NOTES notes of BYTES bytes of text each, the last one of LAST bytes instead (0: BYTES
// too), then opens the window and types "milk" in its search field, a word every note holds:
// each key filters every note and keeps every row. Dumps after the opening, after the first
// key and after the others (bench/counted.sh reads the three dumps).
#include "BenchApp.h"
#include "BenchKeys.h"
#include "BenchNotes.h"

#include "app/AllNotesWindow.h"
#include "app/NotesFile.h"
#include "storage/DataFile.h"

#include <wx/srchctrl.h>

#include <valgrind/callgrind.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <vector>

namespace
{
class AllNotesBenchApp : public BenchApp
{
public:
    bool OnInit() override
    {
        BenchApp::OnInit();
        if (argc != 4)
        {
            std::fprintf(stderr, "usage: all_notes_bench NOTES BYTES LAST\n");
            return false;
        }
        count = std::atoi(argv[1].utf8_str());
        bytes = static_cast<size_t>(std::atol(argv[2].utf8_str()));
        last = static_cast<size_t>(std::atol(argv[3].utf8_str()));
        return count > 0;
    }

private:
    void Measure(const std::string& path) override
    {
        std::vector<StoredNote> stored;
        for (int i = 0; i < count; ++i)
            stored.push_back(
                BenchStoredNote(i, BenchLines(i + 1 == count && last > 0 ? last : bytes)));
        std::ofstream(path, std::ios::binary) << WriteDataFile(StoredOptions(), stored);
        wxGetApp().File().LoadNotes();
        SettleAWhile();

        CALLGRIND_START_INSTRUMENTATION;
        ShowAllNotes();
        SettleAWhile();
        CALLGRIND_DUMP_STATS_AT("open");
        wxSearchCtrl* field = nullptr;
        AllNotesWindow* window = nullptr;
        for (wxWindow* each : wxTopLevelWindows)
            if ((window = dynamic_cast<AllNotesWindow*>(each)) != nullptr)
                break;
        for (wxWindow* child : window->GetChildren())
            if (auto* search = dynamic_cast<wxSearchCtrl*>(child))
                field = search;
        for (const guint key : {GDK_KEY_m, GDK_KEY_i, GDK_KEY_l, GDK_KEY_k})
        {
            TypeKey(*field, key);
            Settle();
            if (key == GDK_KEY_m)
                CALLGRIND_DUMP_STATS_AT("first key");
        }
        CALLGRIND_DUMP_STATS_AT("further keys");
        CALLGRIND_STOP_INSTRUMENTATION;

        std::printf("%d notes: searched \"%s\", %s\n", count, field->GetValue().utf8_str().data(),
                    window->CountText().utf8_str().data());
        if (field->GetValue() != "milk" || window->Rows().size() != size_t(count))
            std::exit(1);
    }

    int count = 0;
    size_t bytes = 0;
    size_t last = 0;
};
} // namespace

int main(int argc, char** argv)
{
    return RunBench(new AllNotesBenchApp, argc, argv);
}

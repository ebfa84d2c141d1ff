// Types keys into one note holding a long text, in a live application on the display in
// $DISPLAY, for instruction counts under callgrind:
//   valgrind --tool=callgrind --instr-atstart=no type_bench [-f] BYTES KEYS
// Norvale loads one note of BYTES bytes of text from its data file; with -f the floor does the
// same with a bare frame and text control of the note's colours and font. Then KEYS letters are
// typed at the end of the text, each as a key press and release handled by GTK as a user's key,
// and the toolkit finishes its work (layout, painting) after each. Instructions are counted only
// while typing, and dumped after the first key and after the rest, so a cost that only the
// first key pays shows apart (bench/counted.sh reads the two dumps).
#include "BenchApp.h"
#include "BenchKeys.h"
#include "BenchNotes.h"

#include "app/NotesFile.h"
#include "note/Note.h"
#include "note/NoteTextCtrl.h"
#include "storage/DataFile.h"

#include <wx/frame.h>
#include <wx/textctrl.h>

#include <gtk/gtk.h>
#include <valgrind/callgrind.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <vector>

namespace
{
class TypingBenchApp : public BenchApp
{
public:
    bool OnInit() override
    {
        BenchApp::OnInit();
        int first = 0;
        if (!ReadFloorFlag(*this, 3, "type_bench [-f] BYTES KEYS OTHERS", floor, first))
            return false;
        bytes = static_cast<size_t>(std::atol(argv[first].utf8_str()));
        keys = std::atoi(argv[first + 1].utf8_str());
        others = std::atoi(argv[first + 2].utf8_str());
        return true;
    }

private:
    void Measure(const std::string& path) override
    {
        wxTextCtrl* text = floor ? FloorNote() : NorvaleNote(path);
        SettleAWhile();
        text->SetFocus();
        text->SetInsertionPoint(0);
        Settle();
        const long before = text->GetLastPosition();

        CALLGRIND_START_INSTRUMENTATION;
        for (int key = 0; key < keys; ++key)
        {
            TypeKey(*text, GDK_KEY_a + static_cast<guint>(key % 26));
            Settle();
            if (key == 0)
                CALLGRIND_DUMP_STATS_AT("first key");
        }
        CALLGRIND_DUMP_STATS_AT("further keys");
        CALLGRIND_STOP_INSTRUMENTATION;

        const long typed = text->GetLastPosition() - before;
        std::printf("%s %zu bytes: %ld of %d keys typed\n", floor ? "floor" : "norvale", bytes,
                    typed, keys);
        if (typed != keys)
            std::exit(1);
    }

    /// Norvale's note, loaded from the data file as at a start, with `others` notes of 600
    /// bytes beside it.
    wxTextCtrl* NorvaleNote(const std::string& path)
    {
        std::vector<StoredNote> stored(1);
        stored[0].rect = NoteRect{40, 40, 300, 200};
        stored[0].font.faceName = "Sans";
        stored[0].font.pointSize = 10;
        stored[0].text = BenchLines(bytes);
        for (int i = 0; i < others; ++i)
            stored.push_back(BenchStoredNote(i, BenchLines(600)));
        std::ofstream(path, std::ios::binary) << WriteDataFile(StoredOptions(), stored);
        wxGetApp().File().LoadNotes();
        return notes.front()->textCtrl;
    }

    /// What any program showing that text in a coloured window must do.
    wxTextCtrl* FloorNote()
    {
        auto* frame = new wxFrame(nullptr, wxID_ANY, "Floor", wxPoint(40, 40), wxSize(300, 200),
                                  wxNO_BORDER | wxFRAME_NO_TASKBAR);
        frame->Bind(wxEVT_SIZE, [](wxSizeEvent&) {});
        const wxColour colour(255, 255, 192);
        frame->SetBackgroundColour(colour);
        auto* text = new wxTextCtrl(frame, wxID_ANY, wxEmptyString, wxPoint(5, 22),
                                    wxSize(290, 173), wxTE_MULTILINE | wxNO_BORDER);
        // The control's own colours and font, not wx's default style for text, which tags every
        // insertion (a note sets them the same way).
        text->wxControl::SetBackgroundColour(colour);
        text->wxControl::SetFont(wxFont(wxFontInfo(10).FaceName("Sans")));
        text->wxControl::SetForegroundColour(*wxBLACK);
        text->ChangeValue(wxString::FromUTF8(BenchLines(bytes)));
        frame->Show();
        return text;
    }

    bool floor = false;
    size_t bytes = 0;
    int keys = 0;
    int others = 0;
};
} // namespace

int main(int argc, char** argv)
{
    return RunBench(new TypingBenchApp, argc, argv);
}

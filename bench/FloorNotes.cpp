// The floor that Norvale's start-up is measured against: N borderless frames, each with one
// multi-line text control and nothing else.   floor_notes N
#include "BenchNotes.h"

#include <wx/app.h>
#include <wx/frame.h>
#include <wx/textctrl.h>

class FloorApp : public wxApp
{
public:
    bool OnInit() override
    {
        long count = 1;
        if (argc > 1)
            argv[1].ToLong(&count);
        for (int i = 0; i < count; ++i)
        {
            const wxRect rect = BenchNoteRect(i);
            auto* frame = new wxFrame(nullptr, wxID_ANY, "Floor", rect.GetPosition(),
                                      rect.GetSize(), wxNO_BORDER | wxFRAME_NO_TASKBAR);
            // Not skipped: a frame stretches its only child over its client area, and the text
            // is to stand where Norvale's stands.
            frame->Bind(wxEVT_SIZE, [](wxSizeEvent&) {});
            new wxTextCtrl(frame, wxID_ANY, BenchNoteText(i), wxPoint(5, 22),
                           wxSize(rect.width - 10, rect.height - 27), wxTE_MULTILINE | wxNO_BORDER);
            frame->Show();
        }
        return true;
    }
};

wxIMPLEMENT_APP(FloorApp);

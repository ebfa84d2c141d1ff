#pragma once

#include <wx/modalhook.h>
#include <wx/string.h>

#include <functional>
#include <vector>

/// Answers every message box with `answer` at once, and keeps what each said. `seen`, when
/// given, runs as each box shows, to look at what stands at that moment.
class MessageBoxes : public wxModalDialogHook
{
public:
    explicit MessageBoxes(int answer = wxID_OK, std::function<void()> seen = nullptr);
    ~MessageBoxes() override;

    struct Shown
    {
        wxString caption;
        wxString message;
    };
    std::vector<Shown> shown;

protected:
    int Enter(wxDialog* dialog) override;
    void Exit(wxDialog*) override {}

private:
    int answer;
    std::function<void()> seen;
};

#pragma once

#include <wx/event.h>
#include <wx/timer.h>

#include <functional>

/// Saves once the user has stopped changing a note for a moment, and at the latest a while after
/// the first change that is not saved yet, so that steady typing reaches the disk too.
class AutoSave : public wxEvtHandler
{
public:
    AutoSave(std::function<void()> save, int quietMs, int longestMs);
    ~AutoSave() override;

    /// A shown note has changed: (re)starts the wait for a quiet moment.
    void Changed();
    /// Everything is saved: nothing is left to do.
    void Cancel();
    bool IsPending() const;

private:
    void OnTimer(wxTimerEvent& event);

    std::function<void()> save;
    int quietMs;
    int longestMs;
    wxTimer quietTimer;
    wxTimer longestTimer;
};

#include "app/AutoSave.h"

AutoSave::AutoSave(std::function<void()> save, int quietMs, int longestMs)
    : save(std::move(save)), quietMs(quietMs), longestMs(longestMs), quietTimer(this),
      longestTimer(this)
{
    Bind(wxEVT_TIMER, &AutoSave::OnTimer, this);
}

AutoSave::~AutoSave() = default;

void AutoSave::Changed()
{
    quietTimer.StartOnce(quietMs);
    // Only the first unsaved change starts the longest wait; later ones must not push it back.
    if (!longestTimer.IsRunning())
        longestTimer.StartOnce(longestMs);
}

void AutoSave::Cancel()
{
    quietTimer.Stop();
    longestTimer.Stop();
}

bool AutoSave::IsPending() const
{
    return quietTimer.IsRunning() || longestTimer.IsRunning();
}

void AutoSave::OnTimer(wxTimerEvent&)
{
    Cancel();
    save();
}

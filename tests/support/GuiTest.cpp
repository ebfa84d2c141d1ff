/*
 * Drives the event loop by hand for tests: WaitFor calls Flush between checks of its condition,
 * and an EventCounter tallies the events delivered meanwhile.
 */
#include "GuiTest.h"

#include <wx/app.h>
#include <wx/stopwatch.h>
#include <wx/utils.h>

bool WaitFor(const std::function<bool()>& condition, int timeoutMs)
{
    wxStopWatch watch;
    while (!condition())
    {
        if (watch.Time() > timeoutMs)
            return condition();
        Flush();
        wxMilliSleep(5);
    }
    return true;
}

void Flush()
{
    wxTheApp->Yield(true);
    wxTheApp->ProcessPendingEvents();
    wxTheApp->ProcessIdle();
}

EventCounter::EventCounter(wxEvtHandler* handler, wxEventType type) : handler(handler), type(type)
{
    handler->Bind(type, &EventCounter::OnEvent, this);
}

EventCounter::~EventCounter()
{
    // The handler is used once more here, so it must outlive the counter.
    handler->Unbind(type, &EventCounter::OnEvent, this);
}

void EventCounter::OnEvent(wxEvent& event)
{
    ++count;
    event.Skip();
}

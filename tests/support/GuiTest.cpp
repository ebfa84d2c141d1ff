/*
 * Lets a test wait on a condition while the application's event loop runs, and counts events by
 * binding to their handler for as long as the counter lives.
 */
#include "GuiTest.h"

#include <wx/app.h>
#include <wx/stopwatch.h>
#include <wx/utils.h>

testing::AssertionResult WaitFor(const char* what, const std::function<bool()>& condition,
                                 int timeoutMs)
{
    wxStopWatch watch;
    while (!condition())
    {
        // The condition is asked once more after the deadline, so one that came true during a slow
        // last pass still succeeds.
        if (watch.Time() > timeoutMs && !condition())
            return testing::AssertionFailure()
                   << "waited " << timeoutMs << " ms for " << what << ", which did not come";
        Flush();
        wxMilliSleep(5);
    }
    return testing::AssertionSuccess();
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
    // The handler is not owned and must still exist here.
    handler->Unbind(type, &EventCounter::OnEvent, this);
}

void EventCounter::OnEvent(wxEvent& event)
{
    ++count;
    event.Skip();
}

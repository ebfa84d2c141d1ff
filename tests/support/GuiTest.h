#pragma once

#include "TempDir.h"

#include <gtest/gtest.h>
#include <wx/event.h>
#include <wx/string.h>

#include <functional>

/// Runs the event loop until `condition` holds or `timeoutMs` passes. The result holds when the
/// condition did; otherwise it says that `what` (awaited) did not come in time.
testing::AssertionResult WaitFor(const char* what, const std::function<bool()>& condition,
                                 int timeoutMs = 3000);

/// Lets every pending event, idle handler and deferred deletion run.
void Flush();

/// Makes the application, ended by a test, run again for the next one.
void ReopenApp();

/// Counts the events of one type that reach a handler (it skips, so others still see them).
class EventCounter
{
public:
    EventCounter(wxEvtHandler* handler, wxEventType type);
    ~EventCounter();
    int Count() const { return count; }
    void Clear() { count = 0; }

private:
    void OnEvent(wxEvent& event);

    wxEvtHandler* handler;
    wxEventType type;
    int count = 0;
};

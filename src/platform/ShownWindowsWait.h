#pragma once

#include <chrono>
#include <functional>
#include <unordered_set>

typedef struct _GSignalInvocationHint GSignalInvocationHint;
typedef struct _GValue GValue;

/// Waits for the window manager to put the program's shown top-level windows on the screen. It
/// notes every top-level window mapped from the time it is made; Wait() then calls back once each
/// window shown at that moment has been mapped, or once the limit has passed, whichever comes
/// first. It calls back once, from the event loop, and never after it is destroyed.
class ShownWindowsWait
{
public:
    ShownWindowsWait();
    ~ShownWindowsWait();
    ShownWindowsWait(const ShownWindowsWait&) = delete;
    ShownWindowsWait& operator=(const ShownWindowsWait&) = delete;

    void Wait(std::chrono::milliseconds limit, std::function<void()> done);

private:
    static int OnMapEvent(GSignalInvocationHint* hint, unsigned count, const GValue* values,
                          void* self);
    /// The limit has passed, or there was no window to wait for.
    static int OnTimer(void* self);

    void StopWatching();
    void Finish();

    unsigned mapEvent = 0;
    unsigned long hook = 0;
    // Only compared, never followed: a window destroyed meanwhile is simply never mapped.
    std::unordered_set<const void*> mapped;
    std::unordered_set<const void*> waiting;
    std::function<void()> done;
    unsigned timer = 0;
};

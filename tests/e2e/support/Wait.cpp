/*
 * Polls on the calling thread, sleeping between checks, against a steady-clock deadline that
 * wall-clock changes cannot move.
 */
#include "Wait.h"

#include <thread>

bool WaitUntil(const std::function<bool()>& condition, std::chrono::milliseconds timeout,
               std::chrono::milliseconds interval)
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!condition())
    {
        // A last check counts a condition met since the loop's test; even a zero timeout checks
        // twice before failing.
        if (std::chrono::steady_clock::now() >= deadline)
            return condition();
        std::this_thread::sleep_for(interval);
    }
    return true;
}

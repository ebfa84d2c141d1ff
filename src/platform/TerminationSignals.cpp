/*
 * A signal handler sets a flag that is polled and never cleared, so one signal counts for good.
 */
#include "platform/TerminationSignals.h"

#include <csignal>
#include <initializer_list>

namespace
{
volatile std::sig_atomic_t requested = 0;

void OnSignal(int)
{
    requested = 1;
}
} // namespace

void CatchTerminationSignals()
{
    struct sigaction action = {};
    action.sa_handler = OnSignal;
    sigemptyset(&action.sa_mask);
    // Restartable system calls resume instead of failing with EINTR.
    action.sa_flags = SA_RESTART;
    for (const int signal : {SIGTERM, SIGHUP, SIGINT})
        sigaction(signal, &action, nullptr);
}

bool TerminationRequested()
{
    return requested != 0;
}

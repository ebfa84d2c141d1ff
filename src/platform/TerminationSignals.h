#pragma once

/// From now on SIGTERM, SIGHUP and SIGINT are noted instead of ending the process, so that a
/// long start can stop between two steps and end cleanly. The toolkit's own handlers, once set,
/// take over.
void CatchTerminationSignals();

/// True once one of those signals arrived after CatchTerminationSignals.
bool TerminationRequested();

#pragma once

struct CommandRequest;

/// Norvale itself, behind the norvale command. It lives in a library of its own, which the
/// command loads only to start Norvale, so that a command sent to a running Norvale loads
/// neither wx nor GTK. With no `request`, Norvale starts as usual on `argc` and `argv`.
/// With one that no running Norvale took: --list prints the data file's notes, --quit fails,
/// and any other starts Norvale to carry it out once the notes are loaded. The exit status.
extern "C" int NorvaleProgramMain(int argc, char** argv, const CommandRequest* request);

#pragma once

struct CommandRequest;

/// Loads the library that holds Norvale itself, from beside the program's file (a build, a
/// portable copy) or where an install puts it, and runs NorvaleProgramMain with the same
/// arguments. The exit status; 1, with why on standard error, when it cannot be loaded.
int RunProgram(int argc, char** argv, const CommandRequest* request);

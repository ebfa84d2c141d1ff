#pragma once

#include "app/MainApp.h"

#include <chrono>
#include <string>

/// Milliseconds since `start`.
double Since(std::chrono::steady_clock::time_point start);

/// Lets the toolkit finish what is pending: mapping, painting, idle work.
void Settle();

/// The program's application, run for a benchmark: `Measure` runs inside the event loop, with
/// the data file in a scratch folder that is removed afterwards.
class BenchApp : public MainApp
{
public:
    bool OnInit() override;
    int OnRun() override;

protected:
    /// Does the measuring; `dataFile` is the path the application reads and writes.
    virtual void Measure(const std::string& dataFile) = 0;
};

/// Reads `[-f] ARGUMENTS...`: whether -f (measure the floor instead of Norvale) is given, and
/// the index of the first argument after it. False, with a usage message, unless exactly
/// `count` arguments follow.
bool ReadFloorFlag(const wxApp& app, int count, const char* usage, bool& floor, int& first);

/// Runs `app` as the program's application with the command line given.
int RunBench(BenchApp* app, int argc, char** argv);

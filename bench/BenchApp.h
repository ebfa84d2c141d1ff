#pragma once

#include "app/MainApp.h"

#include <chrono>
#include <string>

/// Milliseconds since `start`.
double Since(std::chrono::steady_clock::time_point start);

/// Lets the toolkit finish what is pending: mapping, painting, idle work.
void Settle();
/// Settles for a while of the clock: GTK does some work in slices of time after windows show
/// (a list's rows measured, a scrollbar faded out), which under valgrind takes many more turns
/// of the loop than Settle gives, and would otherwise be counted with the next thing measured.
void SettleAWhile();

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

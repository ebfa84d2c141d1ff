/*
 * Matches the arguments against fixed strings and returns the finished text, final newline
 * included, without printing anything itself.
 */
#include "app/CommandLine.h"

#include "app/ProgramInfo.h"

std::optional<std::string> AnswerWithoutStarting(const std::vector<std::string>& arguments)
{
    // The first known argument decides: "--version --help" gives the version, and "x --help" skips
    // the x and gives the usage.
    for (const std::string& argument : arguments)
    {
        if (argument == "--help" || argument == "-h")
            return "Usage: norvale [--help | --version]\n"
                   "Sticky notes on the desktop, kept in the notification area.\n"
                   "Double-click Norvale's icon in the notification area for a new note; its\n"
                   "right-button menu holds the rest. Notes are saved by themselves.\n"
                   "See norvale(1).\n";
        if (argument == "--version")
            return std::string("Norvale ") + programVersion + "\n";
    }
    return std::nullopt;
}

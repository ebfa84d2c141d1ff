#include "app/CommandClient.h"
#include "app/CommandLine.h"
#include "app/ProgramInfo.h"
#include "app/ProgramModule.h"

#include <cstdio>
#include <unistd.h>

// The norvale command: it answers what needs no Norvale, sends a command to the running one,
// and loads Norvale itself (wx, GTK and all) only to start it.
int main(int argc, char** argv)
{
    ParsedCommandLine parsed = ParseCommandLine(std::vector<std::string>(argv + 1, argv + argc));
    if (!parsed.request)
    {
        std::fprintf(stderr, "norvale: %s\n%s", parsed.error.c_str(), Usage().c_str());
        return 2;
    }
    CommandRequest& request = *parsed.request;
    using Kind = CommandRequest::Kind;
    switch (request.kind)
    {
    case Kind::Help:
        std::fputs(Usage().c_str(), stdout);
        return 0;
    case Kind::Version:
        std::printf("Norvale %s\n", programVersion);
        return 0;
    case Kind::Start:
        return RunProgram(argc, argv, nullptr);
    default:
        break;
    }
    if (request.textFromInput)
    {
        std::string error;
        const std::optional<std::string> text = ReadNoteText(STDIN_FILENO, error);
        if (!text)
        {
            std::fprintf(stderr, "norvale: %s\n", error.c_str());
            return 1;
        }
        request.text = *text;
    }
    if (const std::optional<int> status = SendToRunningNorvale(request))
        return *status;
    return RunProgram(argc, argv, &request);
}

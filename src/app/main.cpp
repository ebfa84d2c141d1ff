#include "app/CommandClient.h"
#include "app/CommandLine.h"
#include "app/MainApp.h"
#include "app/ProgramInfo.h"

#include <cstdio>
#include <unistd.h>

wxIMPLEMENT_APP_NO_MAIN(MainApp);

int main(int argc, char** argv)
{
    // Answered before the toolkit starts, so that they work without a display.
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
        return wxEntry(argc, argv);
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
    // The running Norvale carries it out; the toolkit is not started for that.
    if (const std::optional<int> status = SendToRunningNorvale(request))
        return *status;
    if (request.kind == Kind::List)
        return ListFromDataFile();
    if (request.kind == Kind::Quit)
    {
        std::fputs("norvale: Norvale is not running\n", stderr);
        return 1;
    }
    // None runs: this one starts, and carries the command out once its notes are loaded.
    MainApp::SetStartCommand(request);
    char* programOnly[] = {argv[0], nullptr};
    int programCount = 1;
    const int status = wxEntry(programCount, programOnly);
    return MainApp::CommandStatus().value_or(status);
}

#include "app/CommandLine.h"
#include "app/MainApp.h"

#include <cstdio>

wxIMPLEMENT_APP_NO_MAIN(MainApp);

int main(int argc, char** argv)
{
    // Answered before the toolkit starts, so that they work without a display.
    if (const std::optional<std::string> answer =
            AnswerWithoutStarting(std::vector<std::string>(argv + 1, argv + argc)))
    {
        std::fputs(answer->c_str(), stdout);
        return 0;
    }
    return wxEntry(argc, argv);
}

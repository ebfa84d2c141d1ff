/*
 * Feeds a table of argument lists to AnswerWithoutStarting and checks each result by how it
 * begins, or for being absent.
 */
#include "app/CommandLine.h"
#include "app/ProgramInfo.h"

#include <gtest/gtest.h>

TEST(CommandLineTest, HelpAndVersionAreAnsweredAndEverythingElseIsLeftToTheProgram)
{
    // Matching is exact and minds the case: "help" and "--Version" get no answer, while
    // "--version" is still found behind "--sync".
    const struct
    {
        std::vector<std::string> arguments;
        std::string startsWith; ///< empty: no answer, the program starts
    } cases[] = {
        {{}, ""},
        {{"--help"}, "Usage: norvale"},
        {{"-h"}, "Usage: norvale"},
        {{"--version"}, std::string("Norvale ") + programVersion + "\n"},
        {{"--sync", "--version"}, "Norvale "},
        {{"--frobnicate"}, ""},
        {{"help"}, ""},
        {{"--Version"}, ""},
    };
    for (const auto& c : cases)
    {
        const std::optional<std::string> answer = AnswerWithoutStarting(c.arguments);
        SCOPED_TRACE(c.arguments.empty() ? "no arguments" : c.arguments.back());
        if (c.startsWith.empty())
            EXPECT_FALSE(answer.has_value());
        else
            EXPECT_EQ(answer.value_or("").rfind(c.startsWith, 0), 0u) << answer.value_or("");
    }
}

/*
 * Checks command line parsing and the usage text as plain functions, with no window or running
 * program. One table pairs argument lists with the request each must give, and a single loop runs
 * them: a row without a kind must yield an error text and no request, the others must match in
 * kind, text, number and input flag. A new command needs rows in this table and its name in the
 * list of the usage test.
 */
#include "app/CommandLine.h"

#include <gtest/gtest.h>

namespace
{
using Kind = CommandRequest::Kind;

TEST(CommandLineTest, EachCommandWithItsArgumentsAndEveryMistakeIsAUsageError)
{
    // Fields left out of a row keep their defaults, so the bare --find row also demands empty
    // text, number 0 and no reading from input.
    const struct
    {
        std::vector<std::string> arguments;
        std::optional<Kind> kind; ///< nothing: a usage error
        // Several words after --find are joined by spaces, "milk" and "bread" giving "milk bread",
        // while a second text after --new-note is a mistake.
        std::string text = {};
        unsigned number = 0;
        // Set when the text is a lone "-"; after "--" the same dash is the text itself.
        bool fromInput = false;
    } cases[] = {
        {{}, Kind::Start},
        {{"--help"}, Kind::Help},
        {{"-h"}, Kind::Help},
        {{"--version"}, Kind::Version},
        {{"--new-note"}, Kind::NewNote},
        {{"--new-note", "Call Ann"}, Kind::NewNote, "Call Ann"},
        {{"--new-note", "-"}, Kind::NewNote, "", 0, true},
        {{"--new-note", "--", "-"}, Kind::NewNote, "-"},
        {{"--new-note", "--", "--list"}, Kind::NewNote, "--list"},
        {{"--new-note", ""}, Kind::NewNote, ""},
        {{"--paste"}, Kind::Paste},
        {{"--show-all"}, Kind::ShowAll},
        {{"--hide-all"}, Kind::HideAll},
        {{"--toggle-all"}, Kind::ToggleAll},
        {{"--find"}, Kind::Find},
        {{"--find", "milk", "bread"}, Kind::Find, "milk bread"},
        {{"--list"}, Kind::List},
        {{"--show", "3"}, Kind::Show, "", 3},
        {{"--hide", "12"}, Kind::Hide, "", 12},
        {{"--quit"}, Kind::Quit},
        {{"--list-deleted"}, Kind::ListDeleted},
        {{"--restore", "2"}, Kind::Restore, "", 2},
        {{"--list-snapshots"}, Kind::ListSnapshots},
        {{"--restore-snapshot", "2027-01-03"}, Kind::RestoreSnapshot, "2027-01-03"},
        // Mistakes.
        {{"--frobnicate"}, std::nullopt},
        {{"--Version"}, std::nullopt},
        {{"help"}, std::nullopt},
        {{"--new-note", "a", "b"}, std::nullopt},
        {{"--new-note", "--list"}, std::nullopt},
        {{"--new-note", "-x"}, std::nullopt},
        {{"--list", "--quit"}, std::nullopt},
        {{"--list", "extra"}, std::nullopt},
        {{"--paste", "text"}, std::nullopt},
        {{"--show"}, std::nullopt},
        {{"--show", "0"}, std::nullopt},
        {{"--show", "-1"}, std::nullopt},
        {{"--show", "two"}, std::nullopt},
        {{"--show", "1", "2"}, std::nullopt},
        {{"--show", "99999999999"}, std::nullopt},
        {{"--hide", "1x"}, std::nullopt},
        {{"--restore"}, std::nullopt},
        {{"--list-deleted", "1"}, std::nullopt},
        {{"--restore-snapshot"}, std::nullopt},
        {{"--restore-snapshot", "3 January"}, std::nullopt},
        {{"--restore-snapshot", "2027-1-3"}, std::nullopt},
        {{"--restore-snapshot", "2027/01/03"}, std::nullopt},
        {{"--restore-snapshot", "2027-01-03", "2027-01-02"}, std::nullopt},
        {{"--list-snapshots", "2027-01-03"}, std::nullopt},
    };
    for (const auto& c : cases)
    {
        // The brackets keep empty arguments visible in a failure: --new-note with "" reads
        // [--new-note][].
        std::string shown;
        for (const std::string& argument : c.arguments)
            shown += "[" + argument + "]";
        SCOPED_TRACE(shown);
        const ParsedCommandLine parsed = ParseCommandLine(c.arguments);
        if (!c.kind)
        {
            // Neither optional holds a value here, so the row must end before the comparisons
            // below dereference them.
            EXPECT_FALSE(parsed.request.has_value());
            EXPECT_FALSE(parsed.error.empty());
            continue;
        }
        ASSERT_TRUE(parsed.request.has_value()) << parsed.error;
        EXPECT_EQ(parsed.request->kind, *c.kind);
        EXPECT_EQ(parsed.request->text, c.text);
        EXPECT_EQ(parsed.request->number, c.number);
        EXPECT_EQ(parsed.request->textFromInput, c.fromInput);
    }
}

TEST(CommandLineTest, TheUsageListsEveryCommand)
{
    const std::string usage = Usage();
    // Searching backwards from position 0 can match only at the very start, so this tests the
    // prefix.
    EXPECT_EQ(usage.rfind("Usage: norvale", 0), 0u);
    for (const char* command :
         {"--new-note", "--paste", "--show-all", "--hide-all", "--toggle-all", "--find", "--list",
          "--show", "--hide", "--quit", "--list-deleted", "--restore", "--list-snapshots",
          "--restore-snapshot", "--help", "--version"})
        EXPECT_NE(usage.find(command), std::string::npos) << command;
}
} // namespace

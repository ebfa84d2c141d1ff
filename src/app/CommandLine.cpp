/*
 * Turns the program's arguments into a CommandRequest, or into a message saying why they cannot be
 * read. The first argument is looked up in a table that gives its kind and the shape of the values
 * it takes; the rest are gathered as values, searched for stray options and then checked against
 * that shape. A failure leaves the request empty and sets the error, while success leaves the
 * error empty. Nothing is printed or carried out here.
 */
#include "app/CommandLine.h"

#include <cstdlib>

namespace
{
using Kind = CommandRequest::Kind;

// One spelling of an option. `takes` picks the branch of ParseCommandLine that checks the values,
// so several options can share the same checks.
struct Option
{
    const char* name;
    Kind kind;
    /// What the option takes after it.
    enum class Takes
    {
        Nothing,
        OptionalText,
        Words,
        Number,
        Date,
    } takes;
};

// Names are compared whole, so neither a shortened name nor "--find=milk" is recognized. Two
// spellings of one command are two rows with the same kind, as for --help and -h. A new kind also
// needs its case in SendToRunningNorvale.
constexpr Option options[] = {
    {"--help", Kind::Help, Option::Takes::Nothing},
    {"-h", Kind::Help, Option::Takes::Nothing},
    {"--version", Kind::Version, Option::Takes::Nothing},
    {"--new-note", Kind::NewNote, Option::Takes::OptionalText},
    {"--paste", Kind::Paste, Option::Takes::Nothing},
    {"--show-all", Kind::ShowAll, Option::Takes::Nothing},
    {"--hide-all", Kind::HideAll, Option::Takes::Nothing},
    {"--toggle-all", Kind::ToggleAll, Option::Takes::Nothing},
    {"--find", Kind::Find, Option::Takes::Words},
    {"--list", Kind::List, Option::Takes::Nothing},
    {"--show", Kind::Show, Option::Takes::Number},
    {"--hide", Kind::Hide, Option::Takes::Number},
    {"--quit", Kind::Quit, Option::Takes::Nothing},
    {"--list-deleted", Kind::ListDeleted, Option::Takes::Nothing},
    {"--restore", Kind::Restore, Option::Takes::Number},
    {"--list-snapshots", Kind::ListSnapshots, Option::Takes::Nothing},
    {"--restore-snapshot", Kind::RestoreSnapshot, Option::Takes::Date},
};

ParsedCommandLine Wrong(std::string why)
{
    // The empty request is what marks the failure; the message alone is for the user.
    return ParsedCommandLine{std::nullopt, std::move(why)};
}

/// A note's number: digits alone, from 1.
std::optional<unsigned> Number(const std::string& text)
{
    // At most nine digits, so that the largest value, 999999999, fits a 32-bit unsigned and the
    // conversion cannot overflow. Testing for digits also refuses "+5" and " 5", which strtoul
    // would accept. Leading zeros pass: "007" is note 7.
    if (text.empty() || text.size() > 9 || text.find_first_not_of("0123456789") != std::string::npos)
        return std::nullopt;
    const unsigned long value = std::strtoul(text.c_str(), nullptr, 10);
    if (value == 0)
        return std::nullopt;
    return static_cast<unsigned>(value);
}

/// Whether `text` is written as a date, YYYY-MM-DD (whether that day has a snapshot is the
/// running Norvale's to say).
bool DateWritten(const std::string& text)
{
    if (text.size() != 10)
        return false;
    // Places 4 and 7 must hold "-", the others a digit. Only the shape counts: "9999-99-99"
    // passes, "2000/01/01" does not.
    for (std::size_t i = 0; i < text.size(); ++i)
        if (i == 4 || i == 7 ? text[i] != '-' : text[i] < '0' || text[i] > '9')
            return false;
    return true;
}
} // namespace

// Written by hand, not built from the options table, so a change to one has to be made in the
// other too.
std::string Usage()
{
    return "Usage: norvale [COMMAND]\n"
           "Sticky notes on the desktop, kept in the notification area.\n"
           "Double-click Norvale's icon in the notification area for a new note; its\n"
           "right-button menu holds the rest. Notes are saved by themselves.\n"
           "\n"
           "Commands, carried out by the running Norvale (started first when none runs):\n"
           "  --new-note [TEXT]  a new note holding TEXT; with -, the text of standard input;\n"
           "                     with none, an empty note that gets the keyboard\n"
           "  --paste            a new note holding the clipboard's text\n"
           "  --show-all         turn Hide All off\n"
           "  --hide-all         turn Hide All on\n"
           "  --toggle-all       turn Hide All over\n"
           "  --find [WORDS]     open All Notes, searching WORDS\n"
           "  --list             print each note: number, shown or hidden, colour and title\n"
           "                     (from the data file, starting nothing, when none runs)\n"
           "  --show N           show note N in front; --hide N hides it by itself\n"
           "  --quit             end the running Norvale (an error when none runs)\n"
           "  --list-deleted     print each note deleted lately: number, when, colour and\n"
           "                     title, the last deleted first\n"
           "  --restore N        bring deleted note N back\n"
           "  --list-snapshots   print each daily snapshot of the notes: date, number of\n"
           "                     notes and the first titles\n"
           "  --restore-snapshot DATE\n"
           "                     bring back the notes of the snapshot of DATE (YYYY-MM-DD)\n"
           "                     that are not among the notes now; removes none\n"
           "  --help, --version  print this, or the version\n"
           "See norvale(1).\n";
}

ParsedCommandLine ParseCommandLine(const std::vector<std::string>& arguments)
{
    // A default request has the kind Start.
    if (arguments.empty())
        return ParsedCommandLine{CommandRequest{}, std::string()};
    const std::string& first = arguments[0];
    const Option* option = nullptr;
    for (const Option& each : options)
        if (first == each.name)
            option = &each;
    // rfind with position 0 looks at the first character alone, so this asks whether the argument
    // starts with "-": "-x" is an unknown option, "milk" an unexpected argument.
    if (option == nullptr)
        return Wrong(first.rfind('-', 0) == 0 ? "unknown option " + first
                                              : "unexpected argument " + first);
    CommandRequest request;
    request.kind = option->kind;
    // The values after the option; "--" lets one start with "-".
    std::vector<std::string> values(arguments.begin() + 1, arguments.end());
    // "--" counts only directly after the option, and then the values are not searched for
    // options: "--find -- -x" looks for "-x". Otherwise "--find milk --list" is refused as a
    // second command and "--show -3" as an unknown option. A lone "-" is let through, as
    // --new-note gives it a meaning.
    if (!values.empty() && values[0] == "--")
        values.erase(values.begin());
    else
        for (const std::string& value : values)
            if (value.size() > 1 && value[0] == '-')
                return Wrong(value.rfind("--", 0) == 0 && value.size() > 2
                                 ? "one command at a time: " + value
                                 : "unknown option " + value);
    switch (option->takes)
    {
    case Option::Takes::Nothing:
        if (!values.empty())
            return Wrong(std::string(option->name) + " takes no argument");
        break;
    case Option::Takes::OptionalText:
        if (values.size() > 1)
            return Wrong(std::string(option->name) +
                         " takes one text: put it in quotes to give several words");
        // The count of arguments tells "--new-note -", which reads standard input, from
        // "--new-note -- -", which has three arguments and makes a note holding "-". With no value
        // both fields keep their defaults, which stands for an empty note.
        if (!values.empty() && values[0] == "-" && arguments.size() == 2)
            request.textFromInput = true;
        else if (!values.empty())
            request.text = values[0];
        break;
    case Option::Takes::Words:
        // Joins the words with single spaces, so "--find milk eggs" and "--find 'milk eggs'" give
        // the same text. No words leave it empty, which is allowed.
        for (const std::string& value : values)
            request.text += (request.text.empty() ? "" : " ") + value;
        break;
    case Option::Takes::Number:
    {
        if (values.size() != 1)
            return Wrong(std::string(option->name) + " takes the number of one note");
        // Number gives nothing both for malformed text and for 0, so one message covers the two.
        const std::optional<unsigned> number = Number(values[0]);
        if (!number)
            return Wrong(std::string(option->name) + " takes a note's number from 1, not " +
                         values[0]);
        request.number = *number;
        break;
    }
    case Option::Takes::Date:
        if (values.size() != 1)
            return Wrong(std::string(option->name) + " takes the date of one snapshot");
        if (!DateWritten(values[0]))
            return Wrong(std::string(option->name) + " takes a date as YYYY-MM-DD, not " +
                         values[0]);
        // The date travels in the request's text field, as written.
        request.text = values[0];
        break;
    }
    return ParsedCommandLine{request, std::string()};
}

#pragma once

#include <optional>
#include <string>
#include <vector>

/// What the command line asks for.
struct CommandRequest
{
    enum class Kind
    {
        Start,           ///< no command: Norvale starts as usual
        Help,            ///< --help, -h
        Version,         ///< --version
        NewNote,         ///< --new-note [TEXT | -]
        Paste,           ///< --paste
        ShowAll,         ///< --show-all
        HideAll,         ///< --hide-all
        ToggleAll,       ///< --toggle-all
        Find,            ///< --find [WORDS]
        List,            ///< --list
        Show,            ///< --show N
        Hide,            ///< --hide N
        Quit,            ///< --quit
        ListDeleted,     ///< --list-deleted
        Restore,         ///< --restore N
        ListSnapshots,   ///< --list-snapshots
        RestoreSnapshot, ///< --restore-snapshot DATE
    };
    Kind kind = Kind::Start;
    /// The note's text, the words looked for, or the date of a snapshot (YYYY-MM-DD).
    std::string text;
    /// --new-note -: the text comes from standard input.
    bool textFromInput = false;
    /// The note of --show, --hide and --restore, from 1.
    unsigned number = 0;
};

/// The command line, or why it cannot be read.
struct ParsedCommandLine
{
    std::optional<CommandRequest> request;
    /// What is wrong with it, when nothing was read; the usage follows it.
    std::string error;
};

/// Reads the arguments after the program's name. One command at most; an argument that
/// starts with "-" is an option, unless it follows "--" (which ends the options).
ParsedCommandLine ParseCommandLine(const std::vector<std::string>& arguments);

/// The usage, as --help prints it.
std::string Usage();

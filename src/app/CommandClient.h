#pragma once

#include "app/CommandLine.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

/// Reads the text of --new-note - from `file` (standard input): at most the 1 MB a note holds,
/// and UTF-8. Nothing, with `error` set, when it is longer or not UTF-8.
std::optional<std::string> ReadNoteText(int file, std::string& error);

/// Has the running Norvale carry out `request`, over the session bus, and prints what the
/// command prints. The exit status; nothing when no Norvale takes calls (none runs, or there
/// is no session bus), so that the caller can start one.
std::optional<int> SendToRunningNorvale(const CommandRequest& request);

/// The lines --list and --list-deleted print, one per note of `notes`.
struct ListedLine
{
    unsigned number;
    /// "shown" or "hidden"; for a deleted note, when it was deleted.
    std::string state;
    std::string colour;
    std::string title;
};
std::string FormatList(const std::vector<ListedLine>& notes);
/// A colour as --list prints it: #rrggbb.
std::string HexColour(int red, int green, int blue);
/// A time in seconds since 1970 as --list-deleted prints it: the local date and time, to the
/// minute.
std::string DeletionTime(std::int64_t seconds);

/// A daily snapshot of the notes as --list-snapshots prints it.
struct ListedSnapshot
{
    /// YYYY-MM-DD.
    std::string date;
    std::size_t notes;
    /// The titles of its first notes that have one (see snapshotTitles).
    std::vector<std::string> titles;
};
/// How many titles of a snapshot are listed.
constexpr std::size_t snapshotTitles = 3;
/// One line a snapshot: its date, its number of notes and its first titles, by tabs.
std::string FormatSnapshots(const std::vector<ListedSnapshot>& snapshots);
/// What --restore-snapshot says of `count` notes back from the snapshot of `date`.
std::string RestoredText(std::size_t count, const std::string& date);

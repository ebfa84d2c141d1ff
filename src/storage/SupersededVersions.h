#pragma once

#include "storage/DataFile.h"

#include <cstdint>
#include <ctime>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

class HeldFolder;

/// What tells one version of a note from every other: a digest of all its stored values. Not
/// the text itself, so that the record below keeps no word of the notes.
using NoteDigest = std::uint64_t;
NoteDigest DigestOf(const StoredNote& note);

/// The versions of notes that this machine saw replaced or deleted, for some weeks: a version
/// that comes back from another machine's file or from a sync engine's conflict copy is a stale
/// one, and must not stand again beside the note that replaced it. Notes carry no ids, so a
/// version is known by its digest alone.
///
/// The record is machine-local: it lives in the user's state folder, never in the synced one,
/// in a file of the user's own (0600), read once when first needed and appended to.
class SupersededVersions
{
public:
    /// Who replaced or deleted a version.
    enum class By : char
    {
        /// The user, on this machine.
        Here = 'H',
        /// Another machine, whose version of the note the merge took in its place.
        Replaced = 'R',
        /// Another machine, which deleted it (as the merge read the other machine's file).
        Elsewhere = 'E',
    };

    /// How long a version is remembered.
    static constexpr std::time_t kept = 6 * 7 * 24 * 60 * 60;

    /// `clock` gives the time now, in seconds; tests set it.
    explicit SupersededVersions(std::function<std::time_t()> clock = [] { return std::time(nullptr); });
    ~SupersededVersions();
    SupersededVersions(const SupersededVersions&) = delete;
    SupersededVersions& operator=(const SupersededVersions&) = delete;

    /// Keeps the record in the file `name` of `folder` from now on; without a folder it lives
    /// as long as the run.
    void KeepIn(std::unique_ptr<HeldFolder> folder, std::string name);

    /// Whether `note` is a version replaced or deleted; without `deletedElsewhere`, not counting
    /// one that only a merge deleted, as it read another machine's file.
    bool Holds(const StoredNote& note, bool deletedElsewhere = true) const;
    /// Remembers `notes` as replaced or deleted `by`; a version remembered before keeps what it
    /// was remembered as.
    void Record(const std::vector<const StoredNote*>& notes, By by);

private:
    struct Entry
    {
        std::time_t when = 0;
        By by = By::Here;
    };
    void Load() const;
    void Rewrite() const;

    std::function<std::time_t()> clock;
    std::unique_ptr<HeldFolder> folder;
    std::string name;
    mutable bool loaded = false;
    mutable std::unordered_map<NoteDigest, Entry> entries;
};

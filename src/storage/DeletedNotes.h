#pragma once

#include "storage/DataFile.h"

#include <cstddef>
#include <ctime>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class HeldFolder;

/// The notes deleted lately, kept so that one wrong click, or a deletion that came from another
/// machine, loses nothing: at least the last `keptCount`, and every one deleted within
/// `keptAge`. The store is a data file of its own, written as the data file is; each note
/// carries the time of its deletion (StoredNote::deletedAt). It belongs to this machine (the
/// user's state folder, or beside the data file of a portable copy), never to a synced folder,
/// and is read only when asked for, never at the start.
class DeletedNotes
{
public:
    /// The store's file in the user's state folder, and beside the data file of a portable copy.
    static constexpr char fileName[] = "deleted-notes";
    static constexpr char portableFileName[] = "norvale-deleted.bin";
    static constexpr std::size_t keptCount = 100;
    static constexpr std::time_t keptAge = 30 * 24 * 60 * 60;

    /// `clock` gives the time now, in seconds; tests set it.
    explicit DeletedNotes(std::function<std::time_t()> clock = [] { return std::time(nullptr); });
    ~DeletedNotes();
    DeletedNotes(const DeletedNotes&) = delete;
    DeletedNotes& operator=(const DeletedNotes&) = delete;

    /// Keeps the store in the file `name` of `folder` from now on; without a folder, nothing
    /// can be kept, for the reason `whyNone`.
    void KeepIn(std::unique_ptr<HeldFolder> folder, std::string name, std::string whyNone = {});

    /// Adds `notes`, deleted now, and lets go of those past keeping. False, with `error`
    /// saying why, when they cannot be kept (no folder for the store, a full disk): then the
    /// store is as it was, and the notes must stay.
    bool Keep(const std::vector<StoredNote>& notes, std::string& error);
    /// The notes kept, the last deleted first; nothing, with `error`, when the store cannot be
    /// read.
    std::optional<std::vector<StoredNote>> List(std::string& error) const;
    /// Takes `note` (as List gave it) out of the store. False, with `error`, when the store
    /// cannot be written; true also when the note was no longer there.
    bool Remove(const StoredNote& note, std::string& error);

private:
    /// The notes of the store, oldest first.
    std::optional<std::vector<StoredNote>> Read(std::string& error) const;
    bool Write(const std::vector<StoredNote>& notes, std::string& error) const;

    std::function<std::time_t()> clock;
    std::unique_ptr<HeldFolder> folder;
    std::string name;
    std::string whyNone;
};

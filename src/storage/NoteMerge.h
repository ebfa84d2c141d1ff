#pragma once

#include "storage/DataFile.h"

#include <cstddef>
#include <functional>
#include <optional>
#include <vector>

/// One note of a merge's result.
struct MergedNote
{
    StoredNote note;
    /// The note of `ours` that shows it: the same note, or one to bring up to `note` in place.
    /// Nothing for a note that is new here.
    std::optional<std::size_t> ours;
};

/// The three-way merge of the notes of two machines. `base` is the data file as this run last
/// read or wrote it, `ours` the notes now, `theirs` the file on disk now. Notes have no ids:
/// each side is aligned with the base by content, and each base note merged on its own:
/// - changed on one side only, it takes that side's change; a note added on either side stays;
/// - deleted on one side and unchanged on the other, it goes;
/// - changed on both sides, or changed on one and deleted on the other, both versions stay:
///   ours as it is, theirs as a further note; but a note one side only moved takes the other
///   side's change at the moved place.
/// The note `typing` of ours (the one with the caret) is never changed in place: a change of
/// theirs to it comes as a further note.
/// A note of theirs that is `stale` (a version this machine saw replaced or deleted) comes as
/// no further note, though it may take the place of a note of ours that theirs no longer has;
/// and no further note comes that is a copy of another, wherever it stands.
std::vector<MergedNote> MergeNotes(const std::vector<StoredNote>& base,
                                   const std::vector<StoredNote>& ours,
                                   const std::vector<StoredNote>& theirs,
                                   std::optional<std::size_t> typing = std::nullopt,
                                   const std::function<bool(const StoredNote&)>& stale = {});

/// The notes of `from` that `in` does not hold as they are.
std::vector<const StoredNote*> NotesNotIn(const std::vector<StoredNote>& from,
                                          const std::vector<StoredNote>& in);

/// Whether two stored notes are the same in every stored value.
bool SameNote(const StoredNote& a, const StoredNote& b);
/// Whether two stored notes are the same in every stored value but their place: one is a copy
/// of the other, wherever it stands.
bool SameNoteElsewhere(const StoredNote& a, const StoredNote& b);
bool SameOptions(const StoredOptions& a, const StoredOptions& b);
/// Whether two files hold the same options and the same notes in the same order.
bool SameData(const StoredData& a, const StoredData& b);

#pragma once

#include <wx/string.h>

#include <cstddef>
#include <utility>
#include <vector>

/// Something about the data file that the user must be told. The store says what happened and
/// to which files; the application puts it into words.
struct StoreNotice
{
    enum class Kind
    {
        /// The claim: another Norvale has the file.
        AlreadyRunning,
        /// The claim: the file cannot be locked, for `reason`.
        CannotLock,
        /// The start cannot read the file, for `reason`; this run saves in `copy`.
        CannotRead,
        /// The start read `count` notes and then failed, for `reason`; this run saves in `copy`.
        ReadInPart,
        // The start read what Norvale shows of the file, and keeps the whole file as `copy`;
        // when it cannot (`copy` empty), the run saves nothing.
        /// The start read `count` notes before a damaged part.
        Damaged,
        /// The file holds more notes than Norvale shows.
        MoreNotes,
        /// The notes of `cutSizes` bytes hold more text than a note shows.
        LongTexts,
        /// A change from outside holds a note too long, or more notes than Norvale shows; the
        /// file as it was is kept as `copy`.
        LongFromOutside,
        /// A change from outside cannot be taken in: it cannot be read, for `reason`, or (with
        /// no reason) it is incomplete or damaged.
        ChangedUnreadable,
        /// As ChangedUnreadable, for a change that came while this run saved.
        ChangedWhileSaving,
        /// Another program writes the file in place and has not finished.
        WrittenInPlace,
        /// A symbolic link came in place of the file, and a save replaced it.
        LinkReplaced,
        /// The lock was lost: taken by another Norvale (`heldElsewhere`), or it cannot be made
        /// again, for `reason`. This run saves in `copy`.
        LockLost,
    };

    StoreNotice() = default;
    StoreNotice(Kind kind, wxString path, wxString reason = wxString())
        : kind(kind), path(std::move(path)), reason(std::move(reason))
    {
    }

    Kind kind = Kind::CannotRead;
    /// The data file.
    wxString path;
    wxString reason;
    /// Where the file as it was is kept (or, where said above, where this run saves); empty
    /// when it could not be kept, for `copyError` (which may be empty too).
    wxString copy;
    wxString copyError;
    /// Of LockLost: another Norvale holds the lock.
    bool heldElsewhere = false;
    /// Of the notes read at the start.
    std::size_t count = 0;
    std::vector<std::size_t> cutSizes;
};

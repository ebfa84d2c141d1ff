/*
 * Turns a notice about the data file into the one message the user reads. Worded chooses the
 * sentences by the notice's kind and fills them from the fields which that kind uses; the helpers
 * supply the parts that depend on a count, a size or whether a copy was made. Nothing is kept
 * between calls and no file is touched: the text reports what the notice says was done, so the
 * notice has to be filled in with the outcome first.
 */
#include "app/StoreWords.h"

#include "storage/DataFile.h"

namespace
{
// Counts in units of 1,048,576 bytes and rounds to a whole number: 3,500,000 bytes is 3.34 units
// and reads "3 MB", while half a unit or less reads "0 MB". The cast keeps the fraction until that
// rounding.
wxString Megabytes(std::size_t bytes)
{
    return wxString::Format("%.0f MB", static_cast<double>(bytes) / (1 << 20));
}

// Gives the word alone, as the caller prints the number; zero takes the plural.
wxString Notes(std::size_t count)
{
    return count == 1 ? "note" : "notes";
}

wxString LongTexts(const std::vector<std::size_t>& cutSizes)
{
    // The list has one size for each note cut. A single size is worth naming; for several, only
    // their number and the common limit are given.
    if (cutSizes.size() == 1)
        return wxString::Format("A note holds %s of text, more than a note can show; Norvale "
                                "shows its first %s.",
                                Megabytes(cutSizes[0]), Megabytes(largestNoteText));
    return wxString::Format("%zu notes hold more text than a note can show; Norvale shows the "
                            "first %s of each.",
                            cutSizes.size(), Megabytes(largestNoteText));
}

/// Why a change from outside cannot be taken in.
wxString Unreadable(const StoreNotice& notice)
{
    // The result is a clause without capital or full stop, because callers put it after "but" and
    // go on with ", so Norvale keeps the notes".
    return notice.reason.empty() ? wxString("it is incomplete or damaged")
                                 : wxString::Format("it cannot be read (%s)", notice.reason);
}

/// What the start does with the file it read only a part of.
wxString KeptWhole(const StoreNotice& notice)
{
    // A copy's name means that the copy exists, and copyError is then ignored. Without one, the
    // message promises that this run saves nothing, which the code that starts up has to honour.
    // Both texts begin with a space, since they follow a finished sentence.
    if (!notice.copy.empty())
        return wxString::Format(" Your notes file as it was is kept whole as %s.", notice.copy);
    return wxString::Format(" Norvale cannot keep a whole copy of %s (%s), so it saves nothing "
                            "this time and the file stays as it is.",
                            notice.path, notice.copyError);
}
} // namespace

// The copy field changes its meaning with the kind. For CannotRead, ReadInPart and LockLost it
// names the file that takes the notes of this run, and no empty case is handled; for the other
// kinds that use it, it names a kept copy, and empty means that keeping it failed.
wxString Worded(const StoreNotice& notice)
{
    using Kind = StoreNotice::Kind;
    // There is no default label, so a compiler that checks switches over enums can point out a
    // kind added without its words.
    switch (notice.kind)
    {
    case Kind::AlreadyRunning:
        return wxString::Format("Norvale is already running with the notes in\n%s.", notice.path);
    case Kind::CannotLock:
        return wxString::Format(
            "Norvale cannot lock its notes in %s (%s), so it cannot make sure that no other "
            "Norvale writes them at the same time.\nNorvale ends without opening them.",
            notice.path, notice.reason);
    case Kind::CannotRead:
        return wxString::Format(
            "Norvale cannot read your notes file %s (%s), so it starts without the notes in "
            "it and leaves the file as it is. The notes you make now are saved in %s.",
            notice.path, notice.reason, notice.copy);
    case Kind::ReadInPart:
        return wxString::Format(
            "Norvale could read only part of your notes file %s (%s): it shows the %zu %s it "
            "read and leaves the file as it is. The notes you make now are saved in %s.",
            notice.path, notice.reason, notice.count, Notes(notice.count), notice.copy);
    case Kind::Damaged:
        // The count sets both the noun and the pronoun: 1 gives "1 note of it, and shows it", 3
        // gives "3 notes of it, and shows them".
        return wxString::Format("Part of your notes file %s is damaged: Norvale could read %zu "
                                "%s of it, and shows %s.",
                                notice.path, notice.count, Notes(notice.count),
                                notice.count == 1 ? "it" : "them") +
               KeptWhole(notice);
    case Kind::MoreNotes:
        return wxString::Format("Your notes file %s holds more than %zu notes; Norvale shows the "
                                "first %zu.",
                                notice.path, largestNoteCount, largestNoteCount) +
               KeptWhole(notice);
    case Kind::LongTexts:
        return LongTexts(notice.cutSizes) + KeptWhole(notice);
    case Kind::LongFromOutside:
        // One kind covers two causes, a text too long or too many notes, and the notice does not
        // tell them apart here, so the message names both.
        return wxString::Format("A note that came into your notes file %s from outside Norvale "
                                "holds more text than a note can show, or the file holds more "
                                "notes than Norvale shows; Norvale shows the first part. ",
                                notice.path) +
               (notice.copy.empty()
                    ? wxString::Format("The file could not be kept whole (%s).", notice.copyError)
                    : wxString::Format("The file as it was is kept whole as %s.", notice.copy));
    case Kind::ChangedUnreadable:
        return wxString::Format("Your notes file %s was changed outside Norvale, but %s, so "
                                "Norvale keeps the notes it shows and saves them there. ",
                                notice.path, Unreadable(notice)) +
               (notice.copy.empty()
                    ? wxString::Format("It could not be kept (%s).", notice.copyError)
                    : wxString::Format("It is kept as %s.", notice.copy));
    case Kind::ChangedWhileSaving:
        // Unlike ChangedUnreadable, this gives no cause when the copy failed: copyError is not
        // read for this kind.
        return wxString::Format("Your notes file %s was changed outside Norvale while Norvale "
                                "saved it, but %s, so Norvale keeps the notes it shows. ",
                                notice.path, Unreadable(notice)) +
               (notice.copy.empty() ? wxString("It could not be kept.")
                                    : wxString::Format("It is kept as %s.", notice.copy));
    case Kind::WrittenInPlace:
        return wxString::Format("Another program has been writing your notes file %s in place "
                                "and has not finished, so Norvale keeps the notes it shows and "
                                "saves them there. ",
                                notice.path) +
               (notice.copy.empty()
                    ? wxString::Format("What that program wrote could not be kept (%s).",
                                       notice.copyError)
                    : wxString::Format("What that program wrote is kept as %s.", notice.copy));
    case Kind::LinkReplaced:
        return wxString::Format("A symbolic link came in place of your notes file %s. Norvale "
                                "does not follow links there, since a sync engine may bring them "
                                "from other machines: it has put your notes in its place as a "
                                "plain file.",
                                notice.path);
    case Kind::LockLost:
        // heldElsewhere decides which cause is told; reason is used only when it is false.
        return wxString::Format(
            "Norvale no longer saves your notes in %s (%s). The notes of this run are saved in "
            "%s.",
            notice.path,
            notice.heldElsewhere
                ? wxString("another Norvale has opened it since its lock file was removed")
                : wxString::Format("its lock file was removed and cannot be made again: %s",
                                   notice.reason),
            notice.copy);
    }
    // Reached only by a value outside the listed kinds, which gives an empty message.
    return wxString();
}

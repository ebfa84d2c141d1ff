#include "storage/NoteMerge.h"

#include <algorithm>

namespace
{
constexpr std::size_t none = static_cast<std::size_t>(-1);

/// For each note of `base`, the index of the note of `side` it is, or `none`: the longest
/// common subsequence of equal notes, so that the order of the notes is kept. The notes alike at
/// both ends are matched first, so that the table covers only what lies between changes.
std::vector<std::size_t> Align(const std::vector<StoredNote>& base,
                               const std::vector<StoredNote>& side)
{
    std::vector<std::size_t> match(base.size(), none);
    std::size_t front = 0;
    while (front < base.size() && front < side.size() && SameNote(base[front], side[front]))
    {
        match[front] = front;
        ++front;
    }
    std::size_t n = base.size();
    std::size_t m = side.size();
    while (n > front && m > front && SameNote(base[n - 1], side[m - 1]))
        match[--n] = --m;

    // length[i][j]: the longest common subsequence of base[front + i..n) and side[front + j..m).
    const std::size_t rows = n - front;
    const std::size_t columns = m - front;
    std::vector<std::vector<std::size_t>> length(rows + 1,
                                                 std::vector<std::size_t>(columns + 1, 0));
    for (std::size_t i = rows; i-- > 0;)
        for (std::size_t j = columns; j-- > 0;)
            length[i][j] = SameNote(base[front + i], side[front + j])
                               ? length[i + 1][j + 1] + 1
                               : std::max(length[i + 1][j], length[i][j + 1]);
    for (std::size_t i = 0, j = 0; i < rows && j < columns;)
    {
        if (SameNote(base[front + i], side[front + j]))
            match[front + i++] = front + j++;
        else if (length[i + 1][j] >= length[i][j + 1])
            ++i;
        else
            ++j;
    }
    // A note that only stands elsewhere in the list is the same note moved in the order: the
    // order alone is no change (each machine appends what arrives at its own end).
    std::vector<bool> taken(side.size(), false);
    for (const std::size_t j : match)
        if (j != none)
            taken[j] = true;
    for (std::size_t i = front; i < n; ++i)
        for (std::size_t j = front; j < m && match[i] == none; ++j)
            if (!taken[j] && SameNote(base[i], side[j]))
            {
                match[i] = j;
                taken[j] = true;
            }
    return match;
}

/// The notes of `side` that no base note is.
std::vector<bool> Unmatched(const std::vector<std::size_t>& match, std::size_t sideSize)
{
    std::vector<bool> unmatched(sideSize, true);
    for (const std::size_t j : match)
        if (j != none)
            unmatched[j] = false;
    return unmatched;
}

/// Whether `notes` hold `note`, wherever it stands.
bool Holds(const std::vector<MergedNote>& notes, const StoredNote& note)
{
    return std::any_of(notes.begin(), notes.end(), [&note](const MergedNote& merged)
                       { return SameNoteElsewhere(merged.note, note); });
}

/// How alike two versions of a note are, for telling which of theirs is a change of which of
/// ours: the same text counts most, then the same place.
int Likeness(const StoredNote& a, const StoredNote& b)
{
    return (a.text == b.text ? 2 : 0) + (a.rect.x == b.rect.x && a.rect.y == b.rect.y ? 1 : 0);
}
} // namespace

bool SameNote(const StoredNote& a, const StoredNote& b)
{
    return a.rect == b.rect && SameNoteElsewhere(a, b);
}

bool SameNoteElsewhere(const StoredNote& a, const StoredNote& b)
{
    return a.noteColour == b.noteColour && a.titleColour == b.titleColour && a.onTop == b.onTop &&
           a.wordWrap == b.wordWrap && a.font == b.font && a.textColour == b.textColour &&
           a.hiddenAlone == b.hiddenAlone && a.text == b.text;
}

bool SameOptions(const StoredOptions& a, const StoredOptions& b)
{
    return a.hideAll == b.hideAll && a.defaultFont == b.defaultFont &&
           a.defaultTextColour == b.defaultTextColour;
}

bool SameData(const StoredData& a, const StoredData& b)
{
    if (a.options.has_value() != b.options.has_value() ||
        (a.options && !SameOptions(*a.options, *b.options)) || a.notes.size() != b.notes.size())
        return false;
    return std::equal(a.notes.begin(), a.notes.end(), b.notes.begin(), SameNote);
}

std::vector<MergedNote> MergeNotes(const std::vector<StoredNote>& base,
                                   const std::vector<StoredNote>& ours,
                                   const std::vector<StoredNote>& theirs,
                                   std::optional<std::size_t> typing,
                                   const std::function<bool(const StoredNote&)>& stale)
{
    const std::vector<std::size_t> inOurs = Align(base, ours);
    const std::vector<std::size_t> inTheirs = Align(base, theirs);
    const std::vector<bool> oursOwn = Unmatched(inOurs, ours.size());
    std::vector<bool> theirsOwn = Unmatched(inTheirs, theirs.size());
    // A version replaced or deleted here that theirs still has or brought back from a copy
    // comes as no further note. It may still take the place of a note of ours that theirs no
    // longer has (an undo there): dropped, that note would be gone from both sides.
    std::vector<bool> theirsStale(theirs.size(), false);
    if (stale)
        for (std::size_t k = 0; k < theirs.size(); ++k)
            theirsStale[k] = theirsOwn[k] && stale(theirs[k]);
    // A note theirs made that ours made the very same way is there already.
    for (std::size_t k = 0; k < theirs.size(); ++k)
        for (std::size_t j = 0; j < ours.size() && theirsOwn[k]; ++j)
            if (oursOwn[j] && SameNote(ours[j], theirs[k]))
                theirsOwn[k] = false;

    // A note changed on both sides, where one side only moved it (by hand, or by placing a
    // version that came beside its other): the other side's change, at the moved place. Two
    // versions would tell the user of a conflict that is none. The note with the caret keeps
    // its text, and may only move.
    std::vector<std::optional<StoredNote>> combined(ours.size());
    std::vector<bool> oursTaken(ours.size(), false);
    for (std::size_t i = 0; i < base.size(); ++i)
    {
        if (inOurs[i] != none || inTheirs[i] != none)
            continue;
        const auto find = [&](const std::vector<StoredNote>& side, const std::vector<bool>& own,
                              const std::vector<bool>& used, bool moved)
        {
            for (std::size_t at = 0; at < side.size(); ++at)
                if (own[at] && !used[at] &&
                    (moved ? SameNoteElsewhere(side[at], base[i])
                           : side[at].rect == base[i].rect && side[at].text != base[i].text))
                    return at;
            return none;
        };
        const std::vector<bool> theirsUsed(theirs.size(), false);
        std::size_t j = find(ours, oursOwn, oursTaken, true);
        std::size_t k = j != none && !(typing && *typing == j)
                            ? find(theirs, theirsOwn, theirsUsed, false)
                            : none;
        if (j != none && k != none)
        {
            combined[j] = theirs[k];
            combined[j]->rect = ours[j].rect;
        }
        else if ((k = find(theirs, theirsOwn, theirsUsed, true)) != none &&
                 (j = find(ours, oursOwn, oursTaken, false)) != none)
        {
            combined[j] = ours[j];
            combined[j]->rect = theirs[k].rect;
        }
        else
            continue;
        oursTaken[j] = true;
        theirsOwn[k] = false;
    }

    // Ours that theirs no longer has as it was: changed or deleted there.
    std::vector<bool> goneInTheirs(ours.size(), false);
    for (std::size_t i = 0; i < base.size(); ++i)
        if (inOurs[i] != none && inTheirs[i] == none)
            goneInTheirs[inOurs[i]] = true;

    // A note of theirs that is a change of one of ours unchanged here takes that note's place,
    // so that its window is brought up to it rather than replaced.
    std::vector<std::size_t> changedTo(ours.size(), none);
    for (std::size_t j = 0; j < ours.size(); ++j)
    {
        if (!goneInTheirs[j] || (typing && *typing == j))
            continue;
        // Ours is deleted there in any case: taking a note theirs added in its window changes
        // nothing but which window shows what. The likest is taken, of those the nearest in
        // the list.
        std::size_t best = none;
        for (std::size_t k = 0; k < theirs.size(); ++k)
        {
            if (!theirsOwn[k])
                continue;
            const auto distance = [j](std::size_t index)
            { return index > j ? index - j : j - index; };
            // A version that is no stale one first.
            const auto rank = [&](std::size_t index)
            { return Likeness(ours[j], theirs[index]) - (theirsStale[index] ? 4 : 0); };
            if (best == none || rank(k) > rank(best) ||
                (rank(k) == rank(best) && distance(k) < distance(best)))
                best = k;
        }
        if (best != none)
        {
            changedTo[j] = best;
            theirsOwn[best] = false;
        }
    }

    std::vector<MergedNote> merged;
    for (std::size_t j = 0; j < ours.size(); ++j)
    {
        if (combined[j])
            merged.push_back({*combined[j], j});
        else if (changedTo[j] != none)
            merged.push_back({theirs[changedTo[j]], j});
        // Ours unchanged and gone in theirs was deleted there, unless it has the caret.
        else if (!goneInTheirs[j] || oursOwn[j] || (typing && *typing == j))
            merged.push_back({ours[j], j});
    }
    // Theirs added or changed: further notes, unless the very same note stands already.
    for (std::size_t k = 0; k < theirs.size(); ++k)
        if (theirsOwn[k] && !theirsStale[k] && !Holds(merged, theirs[k]))
            merged.push_back({theirs[k], std::nullopt});
    return merged;
}

std::vector<const StoredNote*> NotesNotIn(const std::vector<StoredNote>& from,
                                          const std::vector<StoredNote>& in)
{
    std::vector<const StoredNote*> missing;
    for (std::size_t i = 0; i < from.size(); ++i)
    {
        // Most notes stand where they stood: the same place in the list is looked at first.
        if (i < in.size() && SameNote(from[i], in[i]))
            continue;
        if (std::none_of(in.begin(), in.end(),
                         [&](const StoredNote& note) { return SameNote(from[i], note); }))
            missing.push_back(&from[i]);
    }
    return missing;
}

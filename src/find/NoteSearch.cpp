/*
 * Folds notes and typed words to one plain form, looks for the words there, and cuts the title and
 * snippet lines that a list shows. A FoldedText is made from the note and a SearchQuery from the
 * typed text through the same folding, so Match() can compare bytes. Its span counts folded bytes:
 * Original() must turn it into bytes of the note, given the very text that was folded, before
 * InTitleLine() or MatchSnippet() can use it. Building and mapping back both step with
 * CharacterLength() and FoldCharacter(), which keeps their offsets in agreement.
 */
#include "find/NoteSearch.h"

#include <glib.h>

#include <algorithm>
#include <cstring>

namespace
{
// How many folded bytes lie between two marks at most (plus one character's fold).
constexpr size_t markEvery = 256;

/// How many bytes the character at the start of `text` takes: 1 for a byte that starts no
/// valid UTF-8 character, which is then kept as it is.
size_t CharacterLength(std::string_view text)
{
    // `text` must not be empty.
    const auto first = static_cast<unsigned char>(text[0]);
    if (first < 0x80)
        return 1;
    const size_t length = static_cast<size_t>(g_utf8_skip[first]);
    // The validator reports a bad or incomplete sequence as (gunichar)-1 or -2, both above the
    // last code point 0x10FFFF, so one comparison catches them.
    if (length > text.size() ||
        g_utf8_get_char_validated(text.data(), static_cast<gssize>(length)) >= 0x110000)
        return 1;
    return length;
}

/// Appends the folded form of the one character `character` to `out`: lower case as Unicode
/// folds case, in its compatibility decomposition, without the marks that carry accents.
void FoldCharacter(std::string_view character, std::string& out)
{
    const auto first = static_cast<unsigned char>(character[0]);
    // ASCII needs no GLib call. This also keeps a zero byte, at which GLib's string functions
    // would stop.
    if (first < 0x80)
    {
        out += static_cast<char>(first >= 'A' && first <= 'Z' ? first - 'A' + 'a' : first);
        return;
    }
    // A single byte from 0x80 up is one that CharacterLength() found invalid; GLib's folding
    // expects valid UTF-8.
    if (character.size() == 1)
    {
        out += character;
        return;
    }
    gchar* caseFolded = g_utf8_casefold(character.data(), static_cast<gssize>(character.size()));
    gchar* decomposed = g_utf8_normalize(caseFolded, -1, G_NORMALIZE_NFKD);
    g_free(caseFolded);
    if (decomposed == nullptr)
    {
        out += character;
        return;
    }
    // One character can give several letters or none: "É" becomes "é", then "e" and an accent that
    // is dropped, while an accent standing alone folds to nothing.
    for (const gchar* at = decomposed; *at != '\0'; at = g_utf8_next_char(at))
        if (!g_unichar_ismark(g_utf8_get_char(at)))
            out.append(at, static_cast<size_t>(g_utf8_next_char(at) - at));
    g_free(decomposed);
}

/// How many bytes the one character `character` folds to; `scratch` holds its fold after.
size_t FoldedSize(std::string_view character, std::string& scratch)
{
    scratch.clear();
    FoldCharacter(character, scratch);
    return scratch.size();
}

// An empty line counts as blank, and so does the lone carriage return of an empty CRLF line.
bool IsBlank(std::string_view line)
{
    return std::all_of(line.begin(), line.end(),
                       [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\f'; });
}

// Strips the same characters that IsBlank() accepts, so a line that is not blank never trims to
// nothing. The result still points into the caller's text.
std::string_view Trimmed(std::string_view line)
{
    const auto space = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\f'; };
    while (!line.empty() && space(line.front()))
        line.remove_prefix(1);
    while (!line.empty() && space(line.back()))
        line.remove_suffix(1);
    return line;
}

/// `at` moved back to the start of the character it falls in.
size_t CharacterStartAtOrBefore(std::string_view text, size_t at)
{
    // UTF-8 continuation bytes have the form 10xxxxxx; an offset at the very end of the text stays
    // there.
    while (at > 0 && at < text.size() && (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80)
        --at;
    return at;
}

/// `at` moved on to the start of the next character when it falls inside one.
size_t CharacterStartAtOrAfter(std::string_view text, size_t at)
{
    while (at < text.size() && (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80)
        ++at;
    return at;
}

// With `longest` 5, the six bytes of "caffé" are cut to "caff", since byte 5 lies inside the "é".
std::string CutTo(std::string_view line, size_t longest)
{
    if (line.size() <= longest)
        return std::string(line);
    return std::string(line.substr(0, CharacterStartAtOrBefore(line, longest)));
}

/// The first line of `text` that is not blank (without its line feed), if any.
std::optional<std::string_view> FirstFilledLine(std::string_view text)
{
    // The view returned points into `text`; InTitleLine() and NoteNextLine() rely on that to work
    // out its offset.
    size_t start = 0;
    while (start <= text.size())
    {
        const size_t end = std::min(text.find('\n', start), text.size());
        const std::string_view line = text.substr(start, end - start);
        if (!IsBlank(line))
            return line;
        start = end + 1;
    }
    return std::nullopt;
}

const char ellipsis[] = "\u2026";
} // namespace

FoldedText::FoldedText(std::string_view text)
{
    folded.reserve(text.size());
    size_t nextMark = 0;
    for (size_t at = 0; at < text.size();)
    {
        // The first character always sets a mark at 0, 0. In 600 bytes of ASCII the marks stand at
        // 0, 256 and 512.
        if (folded.size() >= nextMark)
        {
            marks.push_back({folded.size(), at});
            nextMark = folded.size() + markEvery;
        }
        const size_t length = CharacterLength(text.substr(at));
        FoldCharacter(text.substr(at, length), folded);
        at += length;
    }
}

TextSpan FoldedText::Original(std::string_view original, TextSpan span) const
{
    if (marks.empty())
        return {};
    // Takes the last mark at or before the span: with marks at 0, 256 and 512, folded byte 300 is
    // reached from 256.
    const auto after =
        std::upper_bound(marks.begin(), marks.end(), span.from,
                         [](size_t from, const Mark& mark) { return from < mark.folded; });
    const Mark& mark = *(after == marks.begin() ? after : after - 1);
    size_t foldedAt = mark.folded;
    size_t at = mark.original;
    std::optional<size_t> start;
    std::string one;
    while (at < original.size())
    {
        const size_t length = CharacterLength(original.substr(at));
        const size_t foldedEnd = foldedAt + FoldedSize(original.substr(at, length), one);
        // The first character whose fold ends past `from` holds it, even if the span begins
        // midway. In "straße", folded bytes 5 to 7 ("se") give original bytes 4 to 7 ("ße").
        if (!start && foldedEnd > span.from)
            start = at;
        at += length;
        foldedAt = foldedEnd;
        if (start && foldedAt >= span.to)
            break;
    }
    // The span starts beyond the folded text, so the result is empty and lies at the end.
    if (!start)
        return {at, at};
    if (span.to <= span.from)
        return {*start, *start};
    // Marks that fold to nothing (a decomposed accent) belong to the character before them.
    while (at < original.size())
    {
        const size_t length = CharacterLength(original.substr(at));
        if (FoldedSize(original.substr(at, length), one) > 0)
            break;
        at += length;
    }
    return {*start, at};
}

SearchQuery::SearchQuery(std::string_view typed)
{
    // Splitting comes after folding, so a no-break space, which decomposes to a plain space, also
    // parts words. Runs of spaces add no empty word.
    const std::string folded = FoldedText(typed).Folded();
    size_t start = 0;
    while (start < folded.size())
    {
        const size_t end = std::min(folded.find_first_of(" \t\r\n", start), folded.size());
        if (end > start)
            words.push_back(folded.substr(start, end - start));
        start = end + 1;
    }
}

// Words may stand in any order and inside longer words. The span covers one word only: "milk buy"
// in "buy milk" gives 0 to 3.
std::optional<TextSpan> SearchQuery::Match(const FoldedText& text) const
{
    const std::string& folded = text.Folded();
    std::optional<TextSpan> earliest;
    for (const std::string& word : words)
    {
        const void* found = memmem(folded.data(), folded.size(), word.data(), word.size());
        if (found == nullptr)
            return std::nullopt;
        const size_t from = static_cast<size_t>(static_cast<const char*>(found) - folded.data());
        if (!earliest || from < earliest->from)
            earliest = TextSpan{from, from + word.size()};
    }
    return earliest.value_or(TextSpan{});
}

std::optional<std::string> NoteTitle(std::string_view text, size_t longest)
{
    const std::optional<std::string_view> line = FirstFilledLine(text);
    if (!line)
        return std::nullopt;
    return CutTo(Trimmed(*line), longest);
}

// Both ends count, and the line is taken untrimmed: in "\nMilk\nEggs" offsets 1 to 5 are in the
// title's line, 5 being its line feed.
bool InTitleLine(std::string_view text, size_t at)
{
    const std::optional<std::string_view> line = FirstFilledLine(text);
    if (!line)
        return false;
    const auto start = static_cast<size_t>(line->data() - text.data());
    return at >= start && at <= start + line->size();
}

std::string NoteNextLine(std::string_view text, size_t longest)
{
    const std::optional<std::string_view> title = FirstFilledLine(text);
    if (!title)
        return std::string();
    const auto titleEnd = static_cast<size_t>(title->data() - text.data()) + title->size();
    // The title's line is the last one, with no line feed to step over.
    if (titleEnd >= text.size())
        return std::string();
    const std::optional<std::string_view> next = FirstFilledLine(text.substr(titleEnd + 1));
    return next ? CutTo(Trimmed(*next), longest) : std::string();
}

std::string MatchSnippet(std::string_view text, TextSpan match, size_t before, size_t after)
{
    match.from = std::min(match.from, text.size());
    // At 0 the subtraction would wrap round and the search would run from the end of the text.
    const size_t newline =
        match.from == 0 ? std::string_view::npos : text.rfind('\n', match.from - 1);
    const size_t lineStart = newline == std::string_view::npos ? 0 : newline + 1;
    size_t lineEnd = std::min(text.find('\n', match.from), text.size());
    if (lineEnd > lineStart && text[lineEnd - 1] == '\r')
        --lineEnd;
    // With a line starting at 100 and `before` 30, a match at 150 starts the piece at 120, one at
    // 120 at the line's start.
    size_t start = CharacterStartAtOrAfter(
        text, match.from - lineStart > before ? match.from - before : lineStart);
    // A cut line starts at a word where one begins before the match.
    if (start > lineStart && text[start - 1] != ' ')
        if (const size_t space = text.find(' ', start); space < match.from)
            start = space + 1;
    // A match that runs over several lines is cut at the end of its first.
    const size_t end =
        CharacterStartAtOrBefore(text, std::min(lineEnd, std::max(match.to, match.from) + after));
    std::string snippet;
    if (start > lineStart)
        snippet += ellipsis;
    // `end` can fall before `start`, as when `before` is 0 and the match starts at the line feed
    // after a carriage return; the piece is then empty instead of the length wrapping round.
    snippet += Trimmed(text.substr(start, std::max(end, start) - start));
    if (end < lineEnd)
        snippet += ellipsis;
    return snippet;
}

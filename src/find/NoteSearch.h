#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

/// A part of a text, in bytes of its UTF-8.
struct TextSpan
{
    size_t from = 0;
    size_t to = 0;

    bool operator==(const TextSpan& other) const { return from == other.from && to == other.to; }
};

/// A note's text as the search sees it: case and accents folded away the way GLib folds them
/// ("Café" as "cafe", "straße" as "strasse"), with the way back from the folded text to the
/// text the user wrote. Made once per version of a text; every key typed in the search field
/// then only looks through it.
class FoldedText
{
public:
    /// `text` is UTF-8; bytes that are not are kept as they are.
    explicit FoldedText(std::string_view text);

    const std::string& Folded() const { return folded; }
    /// The part of `text`, the text this was made of, that folded bytes `span` came from,
    /// widened to whole characters. The text is not kept here, since it may move.
    TextSpan Original(std::string_view text, TextSpan span) const;

private:
    /// Where the original text stands at some folded offsets (a character's start each), so
    /// that Original folds again from the nearest one instead of keeping a place per byte.
    struct Mark
    {
        size_t folded;
        size_t original;
    };

    std::string folded;
    std::vector<Mark> marks;
};

/// What the user typed in the search field: words, each of which must stand in a note's text,
/// folded as the texts are.
class SearchQuery
{
public:
    explicit SearchQuery(std::string_view typed);

    bool IsEmpty() const { return words.empty(); }
    /// Where the earliest of the words first stands in `text` (folded bytes) when every word
    /// stands in it; nothing when one is missing. An empty query matches at 0 with no length.
    std::optional<TextSpan> Match(const FoldedText& text) const;

private:
    std::vector<std::string> words;
};

/// The note's title as a list shows it: its first line that is not blank, without the space
/// around it, at most `longest` bytes of it (cut at a character); nothing for a note with no
/// such line.
std::optional<std::string> NoteTitle(std::string_view text, size_t longest = 200);

/// Whether byte `at` of `text` lies in the title's line.
bool InTitleLine(std::string_view text, size_t at);

/// The line after the title's (the next that is not blank), trimmed and cut as the title is;
/// empty when there is none.
std::string NoteNextLine(std::string_view text, size_t longest = 200);

/// A piece of the line that holds `match` (original bytes) to show under the title: about
/// `before` bytes before the match and `after` after it, cut at characters, with an ellipsis
/// where the line goes on.
std::string MatchSnippet(std::string_view text, TextSpan match, size_t before = 30,
                         size_t after = 90);

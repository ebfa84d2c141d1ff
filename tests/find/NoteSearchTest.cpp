#include "find/NoteSearch.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
/// The original text of the first match of `typed` in `text`, or "-" when it does not match.
std::string Matched(const std::string& text, const std::string& typed)
{
    const FoldedText folded(text);
    const std::optional<TextSpan> match = SearchQuery(typed).Match(folded);
    if (!match)
        return "-";
    const TextSpan original = folded.Original(text, *match);
    return text.substr(original.from, original.to - original.from);
}
} // namespace

TEST(NoteSearchTest, EveryWordMustStandInTheTextWhateverItsCaseAndAccents)
{
    const struct
    {
        const char* text;
        const char* typed;
        const char* matched; ///< the earliest word's place in the text; "-": no match
    } cases[] = {
        {"The wifi password is 1234", "PASSWORD", "password"},
        {"Meet at the Caf\u00e9 du Nord", "cafe", "Caf\u00e9"},
        {"Meet at the cafe", "CAF\u00c9", "cafe"},
        {"Gro\u00dfe Stra\u00dfe 5", "STRASSE", "Stra\u00dfe"},
        {"na\u00efve r\u00e9sum\u00e9", "resume naive", "na\u00efve"},
        // Decomposed accents fold as composed ones do.
        {"cafe\u0301 noir", "caf\u00e9", "cafe\u0301"},
        {"\uff37\uff49\uff46\uff49 at home", "wifi", "\uff37\uff49\uff46\uff49"},
        {"\u041f\u0410\u0420\u041e\u041b\u042c: 42", "\u043f\u0430\u0440\u043e\u043b\u044c",
         "\u041f\u0410\u0420\u041e\u041b\u042c"},
        {"milk, eggs, bread", "bread   milk", "milk"},
        {"milk, eggs", "milk butter", "-"},
        // A word is never found across a line break.
        {"pass\nword", "password", "-"},
        {"anything", "", ""},
        {"", "x", "-"},
        // Bytes that are no UTF-8 are kept as they are, and are no match for letters.
        {"bad \xff byte", "byte", "byte"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::string(c.text) + " / " + c.typed);
        EXPECT_EQ(Matched(c.text, c.typed), c.matched);
    }
    EXPECT_TRUE(SearchQuery(" \t ").IsEmpty());
}

// Far into a long text the way back from the folded text still lands on the right characters,
// where folding changed the length of many before them.
TEST(NoteSearchTest, AMatchDeepInAMegabyteNoteMapsBackToItsCharacters)
{
    std::string text;
    while (text.size() < 1000000)
        text += "Stra\u00dfe \u00c9t\u00e9 caf\u00e9 ";
    text += "The KEY is here";
    EXPECT_EQ(Matched(text, "key is"), "KEY");
    EXPECT_EQ(Matched(text, "here"), "here");
    EXPECT_EQ(Matched(text, "strasse"), "Stra\u00dfe");
}

TEST(NoteSearchTest, TitleIsTheFirstLineThatIsNotBlankAndTheNextLineFollowsIt)
{
    const struct
    {
        const char* text;
        std::optional<std::string> title;
        const char* next;
    } cases[] = {
        {"Shopping\nmilk\neggs", "Shopping", "milk"},
        {"\n  \t\n  Shopping  \r\n\n  milk \n", "Shopping", "milk"},
        {"only line", "only line", ""},
        {"", std::nullopt, ""},
        {" \n\t\n", std::nullopt, ""},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(NoteTitle(c.text), c.title);
        EXPECT_EQ(NoteNextLine(c.text), c.next);
    }
    const std::string lines = "\n\nTitle here\nbody";
    EXPECT_FALSE(InTitleLine(lines, 1)) << "a blank line before it";
    EXPECT_TRUE(InTitleLine(lines, lines.find("here")));
    EXPECT_FALSE(InTitleLine(lines, lines.find("body")));

    // A long line is cut at a character, never inside one.
    std::string wide;
    for (int i = 0; i < 300; ++i)
        wide += "\u00e9";
    const std::optional<std::string> title = NoteTitle(wide, 201);
    ASSERT_TRUE(title);
    EXPECT_EQ(title->size(), 200u);
    EXPECT_EQ(*title, wide.substr(0, 200));

    // A megabyte on one line gives a title of its first bytes.
    const std::string huge(1 << 20, 'x');
    EXPECT_EQ(NoteTitle(huge), std::string(200, 'x'));
    EXPECT_EQ(NoteNextLine(huge + "\nsecond"), "second");
}

TEST(NoteSearchTest, ASnippetShowsTheMatchInItsLineWithEllipsesWhereTheLineGoesOn)
{
    const std::string text =
        "title\n" + std::string(50, 'a') + " password " + std::string(200, 'b') + "\nlast line";
    const size_t at = text.find("password");
    const std::string snippet = MatchSnippet(text, {at, at + 8}, 10, 20);
    EXPECT_EQ(snippet, "\u2026password " + std::string(19, 'b') + "\u2026")
        << "a cut word before the match is left out";
    const std::string words = "one two three four five six seven";
    const size_t six = words.find("six");
    EXPECT_EQ(MatchSnippet(words, {six, six + 3}, 12, 20), "\u2026four five six seven")
        << "the cut falls before a word";
    EXPECT_EQ(MatchSnippet(text, {0, 5}), "title") << "a short line is shown whole";
    const size_t last = text.find("last");
    EXPECT_EQ(MatchSnippet(text, {last, last + 4}), "last line");
    // Cut at characters, never inside one.
    const std::string accents = "\u00e9\u00e9\u00e9\u00e9key\u00e9\u00e9\u00e9\u00e9";
    const size_t key = accents.find("key");
    EXPECT_EQ(MatchSnippet(accents, {key, key + 3}, 3, 5), "\u2026\u00e9key\u00e9\u00e9\u2026");
}

/*
 * Checks the reading and writing of a text format that stores a few options followed by a run of
 * notes. Most tests build file bytes by hand, from a fixed header and the record helpers, or take
 * them from WriteDataFile, then compare what ReadDataFile returns. Round trips also go the other
 * way, writing the data just read and expecting the same bytes or the same notes. Where it matters
 * whether a file counts as damaged, the tests use DataFileReader itself. The record helpers and
 * MakeNote describe the same note, so a change to one must be matched in the other.
 */
#include "storage/DataFile.h"
#include "StoredDataMatchers.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
using namespace std::string_literals;

// The first four lines are the header: its second line is the hide-all flag, then come the default
// font and text colour. The record follows, with its on-top flag (0) before its word-wrap flag
// (1). The length 11 counts the bytes of "Hello\nworld", 5 + 1 + 5, and not the CR LF that closes
// the record.
const std::string workedExample = "1\r\n"
                                  "0\r\n"
                                  "Arial,10,0,0,0,0\r\n"
                                  "0,0,0\r\n"
                                  "120,80,200,100\r\n"
                                  "255,255,192\r\n"
                                  "230,230,167\r\n"
                                  "0\r\n"
                                  "1\r\n"
                                  "Arial,10,0,0,0,0\r\n"
                                  "0,0,0\r\n"
                                  "11\r\n"
                                  "Hello\nworld\r\n";

// Must equal what WriteDataFile produces for options with hiding off, Sans 10 and the default text
// colour, because two tests compare written bytes against it.
const std::string header = "1\r\n0\r\nSans,10,0,0,0,0\r\n0,0,0\r\n";

/// The eight lines of a record before its text, with line `index` (0 to 7) replaced if asked.
std::string RecordLines(const std::string& length, int index = -1, const std::string& line = "")
{
    // Index 0 is the geometry, 1 and 2 the note and title colours, 3 on top, 4 word wrap, 5 the
    // font, 6 the text colour and 7 the length. Tests pick the line to spoil by these numbers.
    std::vector<std::string> lines = {"10,20,200,100",   "255,255,192", "230,230,167", "0", "1",
                                      "Sans,10,0,0,0,0", "0,0,0",       length};
    // The default of -1 leaves all eight lines well formed.
    if (index >= 0)
        lines[static_cast<size_t>(index)] = line;
    std::string record;
    for (const std::string& l : lines)
        record += l + "\r\n";
    return record;
}

/// A well-formed record holding `text`, with line `index` replaced if asked.
std::string Record(const std::string& text, int index = -1, const std::string& line = "")
{
    return RecordLines(std::to_string(text.size()), index, line) + text + "\r\n";
}

// A note equal to the one Record writes for the same text. Colours, flags and the rest stay at
// StoredNote's defaults, which must match the fixed lines in RecordLines for the byte comparisons
// to hold.
StoredNote MakeNote(const std::string& text)
{
    StoredNote note;
    note.rect = {10, 20, 200, 100};
    note.font = {"Sans", 10, false, false, false, false};
    note.text = text;
    return note;
}

// The search resumes after the inserted text, so turning "\n" into "\r\n" does not find its own
// new line feed again. `from` must not be empty, or the loop would never end.
std::string Replace(std::string text, const std::string& from, const std::string& to)
{
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

TEST(DataFile, TheWorkedExampleReadsAndWritesByteForByte)
{
    const StoredData data = ReadDataFile(workedExample);
    // An ASSERT leaves the test at once, which protects the lines below that dereference the
    // options.
    ASSERT_TRUE(data.options);
    EXPECT_FALSE(data.options->hideAll);
    EXPECT_TRUE(data.options->defaultFont ==
                (FontDescription{"Arial", 10, false, false, false, false}));
    EXPECT_EQ(data.options->defaultTextColour, (Rgb{0, 0, 0}));

    StoredNote expected;
    expected.rect = {120, 80, 200, 100};
    expected.noteColour = Rgb{255, 255, 192};
    expected.titleColour = Rgb{230, 230, 167};
    expected.onTop = false;
    expected.wordWrap = true;
    expected.font = {"Arial", 10, false, false, false, false};
    expected.textColour = Rgb{0, 0, 0};
    expected.text = "Hello\nworld";
    ExpectSameNotes(data.notes, {expected});

    EXPECT_EQ(WriteDataFile(*data.options, data.notes), workedExample);
}

// The texts include an empty one, characters of several bytes, leading and trailing blank lines,
// and lines that look like fields of the format. The last kind survives because a text is
// delimited by its length, not by its content.
TEST(DataFile, NotesRoundTripInOrderWithEveryField)
{
    StoredOptions options;
    options.hideAll = true;
    options.defaultFont = {"Courier New", 12, true, true, false, true};
    options.defaultTextColour = Rgb{1, 2, 3};

    std::vector<StoredNote> notes;
    for (const std::string& text :
         {"Hello\nworld"s, ""s, "Grüße, 日本語 and 🙂🎉\n"s, "\n\n  tabs\tand trailing lines\n\n"s,
          "a,b,c\n1,2,3"s})
        notes.push_back(MakeNote(text));
    // Negative coordinates must survive the trip. Between them, notes 1 and 2 move the geometry,
    // flags, colours and font off their defaults, so a field that was dropped or swapped would
    // show.
    notes[1].rect = {-4, -30, 80, 45};
    notes[1].onTop = true;
    notes[1].wordWrap = false;
    notes[2].noteColour = Rgb{0, 128, 255};
    notes[2].titleColour = Rgb{1, 2, 3};
    notes[2].font = {wxString::FromUTF8("Noto Sans CJK JP"), 14, false, true, true, false};
    notes[2].textColour = Rgb{200, 0, 0};

    const std::string bytes = WriteDataFile(options, notes);
    const StoredData data = ReadDataFile(bytes);
    ASSERT_TRUE(data.options);
    EXPECT_TRUE(data.options->hideAll);
    EXPECT_TRUE(data.options->defaultFont == options.defaultFont);
    EXPECT_EQ(data.options->defaultTextColour, options.defaultTextColour);
    ExpectSameNotes(data.notes, notes);
    // Comparing bytes as well catches a difference in the written form that the field comparisons
    // would not see.
    EXPECT_EQ(WriteDataFile(*data.options, data.notes), bytes);
}

TEST(DataFile, ANoteHiddenAloneSaysSoAfterItsGeometryAndOnlyThen)
{
    std::vector<StoredNote> notes = {MakeNote("away"), MakeNote("shown")};
    notes[0].hiddenAlone = true;
    StoredOptions options;
    options.defaultFont = {"Sans", 10, false, false, false, false};
    const std::string bytes = WriteDataFile(options, notes);
    // Only the first record's geometry line gains the word; the shown note's line stays at four
    // numbers.
    EXPECT_EQ(bytes, header + Record("away", 0, "10,20,200,100,hidden") + Record("shown"));
    ExpectSameNotes(ReadDataFile(bytes).notes, notes);

    // What follows the four numbers: words of later versions pass unread, in any number.
    const struct
    {
        std::string geometry;
        bool hidden;
    } lines[] = {
        {"10,20,200,100", false},          {"10,20,200,100,hidden", true},
        {"10,20,200,100,,,hidden,", true}, {"10,20,200,100,pinned,hidden,later", true},
        {"10,20,200,100,hiddenly", false}, {"10,20,200,100,1", false},
        {"10,20,200,hidden", false},       {"10,,20,200,100,hidden", true},
    };
    // The word must match whole, so "hiddenly" does not count. In "10,20,200,hidden" it stands in
    // the place of the fourth number, so the note is still read but not as hidden.
    for (const auto& line : lines)
    {
        const StoredData data = ReadDataFile(header + Record("x", 0, line.geometry));
        ASSERT_EQ(data.notes.size(), 1u) << line.geometry;
        EXPECT_EQ(data.notes[0].hiddenAlone, line.hidden) << line.geometry;
    }
}

// The time is written as "deleted=" and a number, after "hidden" when both apply. A note that was
// not deleted has 0 and no such word.
TEST(DataFile, ADeletedNoteCarriesTheTimeOfItsDeletionAfterItsGeometry)
{
    std::vector<StoredNote> notes = {MakeNote("gone"), MakeNote("kept")};
    notes[0].hiddenAlone = true;
    notes[0].deletedAt = 1767480000;
    StoredOptions options;
    options.defaultFont = {"Sans", 10, false, false, false, false};
    const std::string bytes = WriteDataFile(options, notes);
    EXPECT_EQ(bytes, header + Record("gone", 0, "10,20,200,100,hidden,deleted=1767480000") +
                         Record("kept"));
    const StoredData read = ReadDataFile(bytes);
    ASSERT_EQ(read.notes.size(), 2u);
    EXPECT_EQ(read.notes[0].deletedAt, 1767480000);
    EXPECT_TRUE(read.notes[0].hiddenAlone);
    EXPECT_EQ(read.notes[1].deletedAt, 0);

    // A value that is empty, negative or followed by other characters gives 0 without losing the
    // note. So does the 19-digit one, although it would fit in 64 bits: the accepted range is
    // narrower than the type. An unknown word before it is passed over.
    const struct
    {
        std::string geometry;
        std::int64_t deletedAt;
    } lines[] = {
        {"10,20,200,100,deleted=5", 5},
        {"10,20,200,100,deleted=", 0},
        {"10,20,200,100,deleted=5x", 0},
        {"10,20,200,100,deleted=-5", 0},
        {"10,20,200,100,deleted=1234567890123456789", 0},
        {"10,20,200,deleted=5", 0},
        {"10,20,200,100,later,deleted=7", 7},
    };
    for (const auto& line : lines)
    {
        const StoredData data = ReadDataFile(header + Record("x", 0, line.geometry));
        ASSERT_EQ(data.notes.size(), 1u) << line.geometry;
        EXPECT_EQ(data.notes[0].deletedAt, line.deletedAt) << line.geometry;
    }
}

TEST(DataFile, BodiesAreUtf8WithLfBreaksAndLengthsCountTheirBytes)
{
    const struct
    {
        std::string text;
        // The expected end of the file: the length line, the text and the closing CR LF. For
        // "a\r\nb\rc" the 6 bytes given become "a\nb\nc", so the length written is 5, counted
        // after the line breaks are folded.
        std::string stored;
        std::string readBack;
    } cases[] = {
        {"", "0\r\n\r\n", ""},
        {"a\nb", "3\r\na\nb\r\n", "a\nb"},
        // CR LF and lone CR would be folded by the reader; they are written as LF.
        {"a\r\nb\rc", "5\r\na\nb\nc\r\n", "a\nb\nc"},
        {"é", "2\r\n\xC3\xA9\r\n", "é"},
        {"🙂", "4\r\n\xF0\x9F\x99\x82\r\n", "🙂"},
    };
    for (const auto& c : cases)
    {
        const std::string bytes = WriteDataFile(StoredOptions(), {MakeNote(c.text)});
        // Compares only the tail, so the header and the other record lines play no part here.
        EXPECT_EQ(bytes.substr(bytes.size() - c.stored.size()), c.stored);
        const StoredData data = ReadDataFile(bytes);
        ASSERT_EQ(data.notes.size(), 1u);
        EXPECT_EQ(data.notes[0].text, c.readBack);
    }
}

// WriteDataFile ends its lines with CR LF but keeps LF inside texts. With every break turned into
// CR LF, "first\nline" still has the length 10 yet takes 11 bytes, so the reader has to count a CR
// LF inside a text as one.
TEST(DataFile, LoneLfAndAllCrLfFilesReadTheSame)
{
    std::vector<StoredNote> notes = {MakeNote("first\nline"), MakeNote(""), MakeNote("x\n\ny\n")};
    notes[1].onTop = true;
    const std::string bytes = WriteDataFile(StoredOptions(), notes);
    const std::string loneLf = Replace(bytes, "\r\n", "\n");
    // Starts from the LF-only variant, because replacing "\n" in the original bytes would turn its
    // CR LF into CR CR LF.
    const std::string allCrLf = Replace(loneLf, "\n", "\r\n");
    // Holds only while some text contains a line break; without one this variant would be the
    // original file again.
    ASSERT_NE(allCrLf, bytes);
    for (const std::string& variant : {loneLf, allCrLf})
    {
        const StoredData data = ReadDataFile(variant);
        ASSERT_TRUE(data.options);
        ExpectSameNotes(data.notes, notes);
    }
}

TEST(DataFile, TextThatIsNotUtf8IsReadAsWindows1252)
{
    // Bytes such as E9 followed by a space are not valid UTF-8. 0x81 has no character assigned in
    // Windows-1252 and is expected to come back as U+0081.
    const std::string windowsBody = "Caf\xE9 \x80 5 \x93ok\x94 \x81\n\xFF";
    // The face name is converted as well as the text. The s suffix on the last literal keeps the
    // bytes after its NUL; without it the string would end there and the case would test nothing.
    std::string bytes = header + Record(windowsBody, 5, "Tr\xE8s Police,11,0,0,0,0") +
                        Record("\xC3\xA9t\xC3\xA9") + Record("\xC3\xA9\0\xC3\xA9"s);
    const StoredData data = ReadDataFile(bytes);
    ASSERT_EQ(data.notes.size(), 3u);
    EXPECT_EQ(data.notes[0].text,
              wxString(L"Caf\u00E9 \u20AC 5 \u201Cok\u201D \u0081\n\u00FF").utf8_string());
    EXPECT_EQ(data.notes[0].font.faceName, wxString(L"Tr\u00E8s Police"));
    // Each text is judged on its own: the next note is UTF-8.
    EXPECT_EQ(data.notes[1].text, "\xC3\xA9t\xC3\xA9");
    // A NUL byte does not make UTF-8 text Windows-1252 (the text ends there, as a NUL ends it in
    // a note).
    EXPECT_EQ(data.notes[2].text, "\xC3\xA9");

    // Written back, both are UTF-8 and read back identical.
    const StoredData again = ReadDataFile(WriteDataFile(*data.options, data.notes));
    ExpectSameNotes(again.notes, data.notes);
}

// The header needs all four lines; with three of them, neither options nor notes come back.
TEST(DataFile, AFileWithoutACompleteHeaderChangesNothing)
{
    // The last: a first line longer than any value, a file of one enormous line.
    for (const std::string& bytes : {""s, "1\r\n"s, "1\r\n1\r\nSans,10,0,0,0,0\r\n"s,
                                     std::string(3 << 20, '1') + "\r\n0\r\nSans,10,0,0,0,0\r\n0,0,0\r\n"})
    {
        const StoredData data = ReadDataFile(bytes);
        // Only the first 40 bytes go into the message, since one of the inputs is over three
        // million bytes long.
        EXPECT_FALSE(data.options) << bytes.substr(0, 40);
        EXPECT_TRUE(data.notes.empty()) << bytes.substr(0, 40);
        // An empty file is a first start's; a header cut short is damage.
        EXPECT_EQ(DataFileReader(bytes).Damaged(), !bytes.empty()) << bytes.substr(0, 40);
    }
    // A complete header with no records is a valid file: the options are set and the list of notes
    // is empty.
    const StoredData headerOnly = ReadDataFile("1\r\n1\r\nMono,9,0,1,0,0\r\n9,8,7\r\n");
    ASSERT_TRUE(headerOnly.options);
    EXPECT_TRUE(headerOnly.options->hideAll);
    EXPECT_TRUE(headerOnly.options->defaultFont ==
                (FontDescription{"Mono", 9, false, true, false, false}));
    EXPECT_EQ(headerOnly.options->defaultTextColour, (Rgb{9, 8, 7}));
    EXPECT_TRUE(headerOnly.notes.empty());
}

// A bad geometry, colour, font or length ends reading at that record, and "three" after it is not
// looked for. Flags that are not numbers and an empty face name are tolerated, so reading goes on
// past them.
TEST(DataFile, ADamagedRecordEndsReadingAndKeepsTheNotesBeforeIt)
{
    const std::string one = header + Record("one");
    const std::string three = Record("three");
    // When the length runs past the end of the file, what is there becomes the text. In "huge
    // length" the closing CR LF falls inside the counted text and reads as "\n"; in the cut
    // character, the lone lead byte C3 is dropped, leaving "caf". A face name of 5000 characters
    // is read, while one of 100000 makes the record damaged.
    const struct
    {
        const char* name;
        std::string bytes;
        std::vector<std::string> texts;
        bool damaged = true; ///< said to be damaged, so that the file can be kept as it is
    } cases[] = {
        {"record cut after five lines", one + "1,2,3,4\r\n0,0,0\r\n0,0,0\r\n0\r\n1\r\n", {"one"}},
        {"rectangle with three fields", one + Record("two", 0, "1,2,3") + three, {"one"}},
        {"empty rectangle line", one + Record("two", 0, "") + three, {"one"}},
        {"note colour with two fields", one + Record("two", 1, "255,255") + three, {"one"}},
        {"empty title colour", one + Record("two", 2, "") + three, {"one"}},
        {"font with five fields", one + Record("two", 5, "Sans,10,0,0,0") + three, {"one"}},
        {"text colour with one field", one + Record("two", 6, "0") + three, {"one"}},
        {"negative length", one + Record("two", 7, "-1") + three, {"one"}},
        {"non-numeric length", one + Record("two", 7, "many") + three, {"one"}},
        {"empty length", one + Record("two", 7, "") + three, {"one"}},
        {"trailing empty lines", one + "\r\n\r\n\n", {"one"}, false},
        {"trailing blank line", one + "   \r\n", {"one"}, false},
        // The user's words are not thrown away when the file ends inside them.
        {"length beyond the end", one + RecordLines("500") + "cut short", {"one", "cut short"}},
        {"huge length",
         one + RecordLines("99999999999999") + "all of it\r\n",
         {"one", "all of it\n"}},
        {"body cut inside a character", one + RecordLines("9") + "caf\xC3", {"one", "caf"}},
        {"no line end after the last body",
         one + Record("two").substr(0, Record("two").size() - 2),
         {"one", "two"},
         false},
        {"NUL inside a body", one + Record("ab\0cd"s) + three, {"one", "ab", "three"}, false},
        {"missing face name",
         one + Record("two", 5, ",10,0,1,0,0") + three,
         {"one", "two", "three"},
         false},
        {"flags that are not numbers",
         one + Record("two", 3, "yes") + three,
         {"one", "two", "three"},
         false},
        {"very long lines",
         one + Record(std::string(100000, 'x'), 5, std::string(5000, 'F') + ",10,0,0,0,0"),
         {"one", std::string(100000, 'x')},
         false},
        // Such a line is read no further than a line may go, however long it is.
        {"a line longer than any value",
         one + Record("two", 5, std::string(100000, 'F') + ",10,0,0,0,0"),
         {"one"},
         true},
    };
    for (const auto& c : cases)
    {
        // Uses the reader directly, since ReadDataFile's result is not asked about damage in these
        // tests. Options are there before the first Next.
        DataFileReader reader(c.bytes);
        ASSERT_TRUE(reader.Options()) << c.name;
        std::vector<std::string> texts;
        StoredNote note;
        while (reader.Next(note))
            texts.push_back(note.text);
        EXPECT_EQ(texts, c.texts) << c.name;
        // Asked only after Next has returned false, because damage in a later record is not met
        // until reading gets there.
        EXPECT_EQ(reader.Damaged(), c.damaged) << c.name;
    }
}

// A longer text is cut, and the rest of its counted length is passed over exactly; otherwise the
// reader would look for the next record in the wrong place.
TEST(DataFile, OfAnEnormousTextOnlyTheFirstMegabyteIsKeptAndTheNextNoteStillReads)
{
    // "\xC3\xA9" is two bytes: placed across the limit, the character is dropped whole.
    const std::string filler(largestNoteText - 1, 'x');
    const struct
    {
        const char* name;
        std::string text;
        std::string kept;
        // The full length of the text before the cut, or 0 when nothing was cut. For the character
        // across the limit it is (limit - 1) + 2 + 4, which is limit + 5, while only limit - 1
        // bytes are kept.
        std::size_t cutFrom;
        // Needed for the line-break case: "a\r\nb\r\n\r\nc" is 9 bytes but counts as 6, so the
        // size of the text would give too large a length.
        std::size_t length = 0; ///< of the record, when not the text's size
    } cases[] = {
        {"exactly at the limit", std::string(largestNoteText, 'x'),
         std::string(largestNoteText, 'x'), 0},
        {"one byte over", std::string(largestNoteText + 1, 'x'), std::string(largestNoteText, 'x'),
         largestNoteText + 1},
        {"a character across the limit", filler + "\xC3\xA9" + "tail", filler, largestNoteText + 5},
        // Past the limit a CR LF still counts as one character.
        {"line breaks past the limit", std::string(largestNoteText, 'x') + "a\r\nb\r\n\r\nc",
         std::string(largestNoteText, 'x'), largestNoteText + 6, largestNoteText + 6},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        const std::size_t length = c.length ? c.length : c.text.size();
        const StoredData data = ReadDataFile(header + RecordLines(std::to_string(length)) + c.text +
                                             "\r\n" + Record("after"));
        ASSERT_EQ(data.notes.size(), 2u);
        // A plain comparison inside EXPECT_TRUE keeps these very large texts out of the failure
        // output, where EXPECT_EQ would print them.
        EXPECT_TRUE(data.notes[0].text == c.kept);
        EXPECT_EQ(data.notes[0].cutFrom, c.cutFrom);
        EXPECT_EQ(data.notes[1].text, "after");
        EXPECT_EQ(data.notes[1].cutFrom, 0u);
    }
}

// An empty face name stays empty on reading, and is not filled in from the header's font.
TEST(DataFile, AMissingFaceNameReadsBackAsMissing)
{
    const StoredData data = ReadDataFile(header + Record("two", 5, ",10,0,1,0,0"));
    ASSERT_EQ(data.notes.size(), 1u);
    EXPECT_TRUE(data.notes[0].font == (FontDescription{"", 10, false, true, false, false}));
    const std::string written = WriteDataFile(*data.options, data.notes);
    // The leading CR LF ties the match to the start of a line, so the comma must be its first
    // character. The header's font line has a face name and cannot match.
    EXPECT_NE(written.find("\r\n,10,0,1,0,0\r\n"), std::string::npos);
    EXPECT_TRUE(ReadDataFile(written).notes[0].font == data.notes[0].font);
}
} // namespace

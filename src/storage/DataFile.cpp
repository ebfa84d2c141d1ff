#include "storage/DataFile.h"

#include <glib.h>

#include <algorithm>
#include <cstring>

namespace
{
const char* const lineEnd = "\r\n";
/// Far more than any line of a header or a record needs (a font's face name is the longest
/// value): a longer line is damage, and never held whole.
constexpr size_t longestLine = 1 << 16;

/// The length of the longest start of `bytes` that is strict UTF-8 (no overlong forms, no
/// surrogates, nothing above U+10FFFF). NUL bytes count as characters.
size_t ValidUtf8Length(const std::string& bytes)
{
    size_t valid = 0;
    while (valid < bytes.size())
    {
        // GLib stops at every NUL byte, which a note's text may hold.
        const char* end = nullptr;
        g_utf8_validate_len(bytes.data() + valid, bytes.size() - valid, &end);
        valid = static_cast<size_t>(end - bytes.data());
        if (valid == bytes.size() || bytes[valid] != '\0')
            break;
        ++valid;
    }
    return valid;
}

std::string DecodeWindows1252(const std::string& bytes)
{
    // 0x80 to 0x9F; the five bytes the code page leaves undefined map to the C1 controls, as
    // Windows itself maps them.
    static const gunichar high[32] = {
        0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
        0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
        0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};
    std::string utf8;
    utf8.reserve(bytes.size() * 2);
    for (char c : bytes)
    {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x80)
        {
            utf8 += c;
            continue;
        }
        char encoded[6];
        const gint length =
            g_unichar_to_utf8(byte < 0xA0 ? high[byte - 0x80] : gunichar(byte), encoded);
        utf8.append(encoded, static_cast<size_t>(length));
    }
    return utf8;
}

/// The text as UTF-8: the bytes themselves when they are valid UTF-8, else read as
/// Windows-1252, the encoding of files written on Windows. A body the end of the file cut in the
/// middle of a character stays UTF-8.
std::string DecodeText(std::string bytes, bool cutShort = false)
{
    const size_t valid = ValidUtf8Length(bytes);
    if (valid == bytes.size())
        return bytes;
    // A sequence that would be whole but for the bytes the end of the file took.
    const char* rest = bytes.data() + valid;
    if (cutShort && g_utf8_get_char_validated(rest, static_cast<gssize>(bytes.size() - valid)) ==
                        static_cast<gunichar>(-2))
    {
        bytes.resize(valid);
        return bytes;
    }
    return DecodeWindows1252(bytes);
}

/// A line of the header or of a record, as the value readers take it.
wxString DecodeLine(const std::string& bytes)
{
    return wxString::FromUTF8(DecodeText(bytes));
}

void AppendLine(std::string& out, const wxString& line)
{
    out += line.utf8_string();
    out += lineEnd;
}

// Values a note gained after the file's form was fixed ride on its geometry line, after the
// four numbers that every reader takes from it and beyond which every reader ignores what
// follows. Each is a word of its own, written only when it is set: a file that uses none has
// exactly the bytes of a file without them, and an older Norvale reads a newer file as if they
// were not there. A reader passes over words it does not know, which a newer Norvale wrote.
const char* const hiddenAloneWord = "hidden";
// A word with a value: the name, "=" and decimal digits.
const std::string deletedAtWord = "deleted=";

std::string GeometryLine(const StoredNote& note)
{
    std::string line =
        RectToString(note.rect.x, note.rect.y, note.rect.width, note.rect.height).utf8_string();
    if (note.hiddenAlone)
        line.append(",").append(hiddenAloneWord);
    if (note.deletedAt > 0)
        line.append(",").append(deletedAtWord).append(std::to_string(note.deletedAt));
    return line;
}

/// The value of a word "deleted=N": N, or 0 when the digits are missing or too many.
std::int64_t DeletedAt(const std::string& word)
{
    const std::string digits = word.substr(deletedAtWord.size());
    if (digits.empty() || digits.size() > 18 ||
        digits.find_first_not_of("0123456789") != std::string::npos)
        return 0;
    return std::stoll(digits);
}

/// The values of the words after the four numbers of a geometry line.
void ReadGeometryWords(const std::string& line, StoredNote& note)
{
    size_t numbers = 0;
    for (size_t from = 0; from <= line.size();)
    {
        const size_t comma = std::min(line.find(',', from), line.size());
        // A run of commas is one separator, as the number fields are read.
        if (comma > from && ++numbers > 4)
        {
            const std::string word = line.substr(from, comma - from);
            if (word == hiddenAloneWord)
                note.hiddenAlone = true;
            else if (word.rfind(deletedAtWord, 0) == 0)
                note.deletedAt = DeletedAt(word);
        }
        from = comma + 1;
    }
}

} // namespace

bool DataFileBytes::ReadMore(std::string& out)
{
    if (pos >= bytes.size())
        return false;
    const size_t count = std::min(piece, bytes.size() - pos);
    out.append(bytes, pos, count);
    pos += count;
    return true;
}

/// Reads the data file as text in which a CR LF pair counts as one LF. Holds the bytes not yet
/// read of the last pieces taken from the source, never the file.
class DataFileReader::ByteReader
{
public:
    explicit ByteReader(DataFileSource& source) : source(source) {}

    bool AtEnd() { return !Have(1); }

    /// Whether nothing but white space is left (lines an editor may add at the end).
    bool OnlySpaceLeft()
    {
        for (size_t at = 0;; ++at)
        {
            if (!Have(at + 1))
                return true;
            const char c = buffer[pos + at];
            if (c != ' ' && c != '\t' && c != '\r' && c != '\n')
                return false;
        }
    }

    /// The characters up to the next line end (CR LF or LF), which is consumed; false at the
    /// end of the input. Of a line longer than `longestLine` only that many are kept and the
    /// rest is passed over without being held, and the line reads as cut.
    bool ReadLine(std::string& line, bool& cut)
    {
        if (AtEnd())
            return false;
        line.clear();
        cut = false;
        bool ended = false;
        // One byte more than a line may hold: room for the CR of its line end.
        const size_t room = longestLine + 1;
        for (;;)
        {
            const size_t found = buffer.find('\n', pos);
            const size_t end = found == std::string::npos ? buffer.size() : found;
            const size_t take = std::min(end - pos, room - line.size());
            line.append(buffer, pos, take);
            cut = cut || take < end - pos;
            pos = end;
            if (found != std::string::npos)
            {
                ++pos;
                ended = true;
                break;
            }
            if (!More())
                break;
        }
        if (!cut && ended && !line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.size() > longestLine)
        {
            line.resize(longestLine);
            cut = true;
        }
        return true;
    }

    /// Passes up to `count` characters, keeping the first `keep` of them in `chars`; returns how
    /// many it passed, fewer than `count` when the input ended first.
    size_t ReadChars(size_t count, size_t keep, std::string& chars)
    {
        chars.clear();
        chars.reserve(std::min(count, keep));
        size_t passed = 0;
        while (passed < count && !AtEnd())
        {
            // Only a CR can make two bytes count as one character: everything up to the next
            // one goes at once, so that an enormous text costs one pass of memchr.
            const size_t wanted = passed < keep ? std::min(count, keep) - passed : count - passed;
            const size_t span = std::min(wanted, buffer.size() - pos);
            const char* start = buffer.data() + pos;
            const void* cr = std::memchr(start, '\r', span);
            const size_t plain = cr ? static_cast<size_t>(static_cast<const char*>(cr) - start)
                                    : span;
            if (passed < keep)
                chars.append(start, plain);
            pos += plain;
            passed += plain;
            if (!cr)
                continue;
            if (Have(2) && buffer[pos + 1] == '\n')
                ++pos;
            if (passed < keep)
                chars += buffer[pos];
            ++pos;
            ++passed;
        }
        return passed;
    }

private:
    /// Whether `count` bytes from `pos` on are at hand, taking more from the source if needed.
    bool Have(size_t count)
    {
        while (buffer.size() - pos < count)
            if (!More())
                return false;
        return true;
    }

    /// Takes the next piece from the source, dropping what was read before it.
    bool More()
    {
        if (drained)
            return false;
        buffer.erase(0, pos);
        pos = 0;
        const size_t before = buffer.size();
        drained = !source.ReadMore(buffer);
        return buffer.size() > before;
    }

    DataFileSource& source;
    std::string buffer;
    size_t pos = 0;
    bool drained = false;
};

// A length always counts what is read back. Text without a CR, nearly every note's, is passed on
// as it is.
std::string NormaliseLineBreaks(std::string bytes)
{
    if (bytes.find('\r') == std::string::npos)
        return bytes;
    std::string result;
    result.reserve(bytes.size());
    for (size_t i = 0; i < bytes.size(); ++i)
    {
        if (bytes[i] != '\r')
            result += bytes[i];
        else if (i + 1 >= bytes.size() || bytes[i + 1] != '\n')
            result += '\n';
    }
    return result;
}

std::string WriteDataFile(const StoredOptions& options, const std::vector<StoredNote>& notes)
{
    // The file is built in one piece: with its text and room for every record's other lines,
    // so that a long note is copied once.
    size_t size = 256;
    for (const StoredNote& note : notes)
        size += note.text.size() + 256;
    std::string out;
    out.reserve(size);
    AppendLine(out, "1");
    AppendLine(out, BoolToString(options.hideAll));
    AppendLine(out, FontDescriptionToString(options.defaultFont));
    AppendLine(out, ColourToString(options.defaultTextColour));
    for (const StoredNote& note : notes)
    {
        out += GeometryLine(note);
        out += lineEnd;
        AppendLine(out, ColourToString(note.noteColour));
        AppendLine(out, ColourToString(note.titleColour));
        AppendLine(out, BoolToString(note.onTop));
        AppendLine(out, BoolToString(note.wordWrap));
        AppendLine(out, FontDescriptionToString(note.font));
        AppendLine(out, ColourToString(note.textColour));
        if (note.text.find('\r') == std::string::npos)
        {
            AppendLine(out, std::to_string(note.text.size()));
            out += note.text;
        }
        else
        {
            const std::string body = NormaliseLineBreaks(note.text);
            AppendLine(out, std::to_string(body.size()));
            out += body;
        }
        out += lineEnd;
    }
    return out;
}

DataFileReader::DataFileReader(DataFileSource& source)
    : reader(std::make_unique<ByteReader>(source))
{
    ReadHeader();
}

DataFileReader::DataFileReader(const std::string& bytes)
    : ownSource(std::make_unique<DataFileBytes>(bytes)),
      reader(std::make_unique<ByteReader>(*ownSource))
{
    ReadHeader();
}

void DataFileReader::ReadHeader()
{
    // An empty file is a file without notes; one that ends inside its header is not.
    if (reader->AtEnd())
    {
        ended = true;
        return;
    }
    wxString header[4];
    for (wxString& line : header)
    {
        std::string raw;
        bool cut = false;
        if (!reader->ReadLine(raw, cut) || cut)
        {
            ended = true;
            damaged = true;
            return;
        }
        line = DecodeLine(raw);
    }
    // The version line is not checked; missing fields in the header read as 0.
    StoredOptions read;
    read.hideAll = StringToBool(header[1]);
    ReadFontDescription(header[2], read.defaultFont);
    ReadColour(header[3], read.defaultTextColour);
    options = read;
}

DataFileReader::~DataFileReader() = default;

bool DataFileReader::Next(StoredNote& note)
{
    if (ended || reader->AtEnd())
        return false;
    // Whatever happens below, a damaged or cut record is the last one read.
    ended = true;
    damaged = !reader->OnlySpaceLeft();
    wxString lines[8];
    for (wxString& line : lines)
    {
        std::string raw;
        bool cut = false;
        if (!reader->ReadLine(raw, cut) || cut)
            return false;
        line = DecodeLine(raw);
    }
    note = StoredNote();
    int length = 0;
    const bool wellFormed =
        ReadRect(lines[0], note.rect) && ReadColour(lines[1], note.noteColour) &&
        ReadColour(lines[2], note.titleColour) && ReadFontDescription(lines[5], note.font) &&
        ReadColour(lines[6], note.textColour) && ReadNumber(lines[7], length) && length >= 0;
    if (!wellFormed)
        return false;
    ReadGeometryWords(lines[0].utf8_string(), note);
    note.onTop = StringToBool(lines[3]);
    note.wordWrap = StringToBool(lines[4]);

    std::string body;
    const auto wanted = static_cast<size_t>(length);
    const size_t passed = reader->ReadChars(wanted, largestNoteText, body);
    const bool whole = passed == wanted;
    const bool cut = passed > largestNoteText;
    if (cut)
        note.cutFrom = passed;
    body.erase(std::min(body.find('\0'), body.size()));
    note.text = DecodeText(NormaliseLineBreaks(std::move(body)), !whole || cut);
    if (whole)
    {
        std::string bodyLineEnd;
        bool cut = false;
        reader->ReadLine(bodyLineEnd, cut);
        ended = false;
        damaged = false;
    }
    return true;
}

namespace
{
StoredData ReadAll(DataFileSource& source, bool& damaged)
{
    StoredData data;
    DataFileReader reader(source);
    data.options = reader.Options();
    StoredNote note;
    while (reader.Next(note))
    {
        if (data.notes.size() == largestNoteCount)
        {
            data.moreNotes = true;
            return data;
        }
        data.notes.push_back(std::move(note));
    }
    damaged = reader.Damaged();
    return data;
}
} // namespace

StoredData ReadDataFile(const std::string& bytes)
{
    DataFileBytes source(bytes);
    bool damaged = false;
    return ReadAll(source, damaged);
}

std::optional<StoredData> ReadWholeDataFile(DataFileSource& source)
{
    bool damaged = false;
    StoredData data = ReadAll(source, damaged);
    if (damaged || !data.options)
        return std::nullopt;
    return data;
}

std::optional<StoredData> ReadWholeDataFile(const std::string& bytes)
{
    DataFileBytes source(bytes);
    return ReadWholeDataFile(source);
}

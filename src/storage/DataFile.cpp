#include "storage/DataFile.h"

#include <glib.h>

#include <algorithm>
#include <cstring>

namespace
{
const char* const lineEnd = "\r\n";

/// Every CR LF and every lone CR becomes LF, so that a length always counts what is read back.
std::string NormaliseLineBreaks(const std::string& bytes)
{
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

std::string EncodeUtf8(const wxString& text)
{
    std::string bytes;
    for (wchar_t wide : text.ToStdWstring())
    {
        auto code = static_cast<unsigned long>(wide);
        if (code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
            code = 0xFFFD;
        if (code < 0x80)
            bytes += static_cast<char>(code);
        else if (code < 0x800)
        {
            bytes += static_cast<char>(0xC0 | (code >> 6));
            bytes += static_cast<char>(0x80 | (code & 0x3F));
        }
        else if (code < 0x10000)
        {
            bytes += static_cast<char>(0xE0 | (code >> 12));
            bytes += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
            bytes += static_cast<char>(0x80 | (code & 0x3F));
        }
        else
        {
            bytes += static_cast<char>(0xF0 | (code >> 18));
            bytes += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
            bytes += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
            bytes += static_cast<char>(0x80 | (code & 0x3F));
        }
    }
    return bytes;
}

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

wxString DecodeWindows1252(const std::string& bytes)
{
    // 0x80 to 0x9F; the five bytes the code page leaves undefined map to the C1 controls, as
    // Windows itself maps them.
    static const wchar_t high[32] = {
        0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
        0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
        0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};
    std::wstring wide;
    wide.reserve(bytes.size());
    for (char c : bytes)
    {
        const auto byte = static_cast<unsigned char>(c);
        wide += (byte >= 0x80 && byte < 0xA0) ? high[byte - 0x80] : static_cast<wchar_t>(byte);
    }
    return wxString(wide);
}

/// UTF-8 when the bytes are valid UTF-8, else Windows-1252, the encoding of files written on
/// Windows. A body the end of the file cut in the middle of a character stays UTF-8.
wxString DecodeText(const std::string& bytes, bool cutShort = false)
{
    const size_t valid = ValidUtf8Length(bytes);
    if (valid == bytes.size())
        return wxString::FromUTF8(bytes.data(), valid);
    // A sequence that would be whole but for the bytes the end of the file took.
    const char* rest = bytes.data() + valid;
    if (cutShort && g_utf8_get_char_validated(rest, static_cast<gssize>(bytes.size() - valid)) ==
                        static_cast<gunichar>(-2))
        return wxString::FromUTF8(bytes.data(), valid);
    return DecodeWindows1252(bytes);
}

void AppendLine(std::string& out, const wxString& line)
{
    out += EncodeUtf8(line);
    out += lineEnd;
}

} // namespace

/// Reads the data file as text in which a CR LF pair counts as one LF.
class DataFileReader::ByteReader
{
public:
    explicit ByteReader(const std::string& bytes) : bytes(bytes) {}

    bool AtEnd() const { return pos >= bytes.size(); }
    /// Whether nothing but white space is left (lines an editor may add at the end).
    bool OnlySpaceLeft() const
    {
        return bytes.find_first_not_of(" \t\r\n", pos) == std::string::npos;
    }

    /// The characters up to the next line end (CR LF or LF), which is consumed; false at the
    /// end of the input.
    bool ReadLine(std::string& line)
    {
        if (AtEnd())
            return false;
        size_t end = bytes.find('\n', pos);
        if (end == std::string::npos)
            end = bytes.size();
        line.assign(bytes, pos, end - pos);
        if (!line.empty() && line.back() == '\r' && end < bytes.size())
            line.pop_back();
        pos = end + 1;
        return true;
    }

    /// Passes up to `count` characters, keeping the first `keep` of them in `chars`; returns how
    /// many it passed, fewer than `count` when the input ended first.
    size_t ReadChars(size_t count, size_t keep, std::string& chars)
    {
        chars.clear();
        chars.reserve(std::min({count, keep, bytes.size() - pos}));
        size_t passed = 0;
        while (passed < count && !AtEnd())
        {
            if (passed >= keep)
            {
                // Past what is kept, only a CR can make two bytes count as one character: skip
                // to the next one at once, so that an enormous text costs one pass of memchr.
                const size_t span = std::min(count - passed, bytes.size() - pos);
                const void* cr = std::memchr(bytes.data() + pos, '\r', span);
                const size_t plain =
                    cr ? static_cast<size_t>(static_cast<const char*>(cr) - (bytes.data() + pos))
                       : span;
                pos += plain;
                passed += plain;
                if (passed == count || AtEnd())
                    break;
            }
            if (bytes[pos] == '\r' && pos + 1 < bytes.size() && bytes[pos + 1] == '\n')
                ++pos;
            if (passed < keep)
                chars += bytes[pos];
            ++pos;
            ++passed;
        }
        return passed;
    }

private:
    const std::string& bytes;
    size_t pos = 0;
};

std::string WriteDataFile(const StoredOptions& options, const std::vector<StoredNote>& notes)
{
    std::string out;
    AppendLine(out, "1");
    AppendLine(out, BoolToString(options.hideAll));
    AppendLine(out, FontDescriptionToString(options.defaultFont));
    AppendLine(out, ColourToString(options.defaultTextColour));
    for (const StoredNote& note : notes)
    {
        AppendLine(out, RectToString(note.rect.x, note.rect.y, note.rect.width, note.rect.height));
        AppendLine(out, ColourToString(note.noteColour));
        AppendLine(out, ColourToString(note.titleColour));
        AppendLine(out, BoolToString(note.onTop));
        AppendLine(out, BoolToString(note.wordWrap));
        AppendLine(out, FontDescriptionToString(note.font));
        AppendLine(out, ColourToString(note.textColour));
        const std::string body = NormaliseLineBreaks(EncodeUtf8(note.text));
        AppendLine(out, std::to_string(body.size()));
        out += body;
        out += lineEnd;
    }
    return out;
}

DataFileReader::DataFileReader(const std::string& bytes)
    : reader(std::make_unique<ByteReader>(bytes))
{
    wxString header[4];
    for (wxString& line : header)
    {
        std::string raw;
        if (!reader->ReadLine(raw))
        {
            ended = true;
            // An empty file is a file without notes; one that ends inside its header is not.
            damaged = !bytes.empty();
            return;
        }
        line = DecodeText(raw);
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
        if (!reader->ReadLine(raw))
            return false;
        line = DecodeText(raw);
    }
    note = StoredNote();
    int length = 0;
    const bool wellFormed =
        ReadRect(lines[0], note.rect) && ReadColour(lines[1], note.noteColour) &&
        ReadColour(lines[2], note.titleColour) && ReadFontDescription(lines[5], note.font) &&
        ReadColour(lines[6], note.textColour) && ReadNumber(lines[7], length) && length >= 0;
    if (!wellFormed)
        return false;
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
    note.text = DecodeText(NormaliseLineBreaks(body), !whole || cut);
    if (whole)
    {
        std::string bodyLineEnd;
        reader->ReadLine(bodyLineEnd);
        ended = false;
        damaged = false;
    }
    return true;
}

namespace
{
StoredData ReadAll(const std::string& bytes, bool& damaged)
{
    StoredData data;
    DataFileReader reader(bytes);
    data.options = reader.Options();
    StoredNote note;
    while (reader.Next(note))
        data.notes.push_back(std::move(note));
    damaged = reader.Damaged();
    return data;
}
} // namespace

StoredData ReadDataFile(const std::string& bytes)
{
    bool damaged = false;
    return ReadAll(bytes, damaged);
}

std::optional<StoredData> ReadWholeDataFile(const std::string& bytes)
{
    bool damaged = false;
    StoredData data = ReadAll(bytes, damaged);
    if (damaged || !data.options)
        return std::nullopt;
    return data;
}

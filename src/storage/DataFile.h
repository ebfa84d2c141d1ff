#pragma once

#include "storage/NoteLimits.h"
#include "storage/ValueCodecs.h"

#include <wx/string.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

/// The global options stored in the data file's header block.
struct StoredOptions
{
    bool hideAll = false;
    FontDescription defaultFont;
    Rgb defaultTextColour{0, 0, 0};
};

/// One note as the data file holds it.
struct StoredNote
{
    NoteRect rect;
    Rgb noteColour{255, 255, 192};
    Rgb titleColour{230, 230, 167};
    bool onTop = false;
    bool wordWrap = true;
    FontDescription font;
    Rgb textColour{0, 0, 0};
    /// The user put the note away by itself: it stays hidden whatever Hide All says.
    bool hiddenAlone = false;
    /// In the store of deleted notes alone: when the note was deleted, in seconds since 1970;
    /// otherwise 0. Not a value of the note, so no comparison of notes looks at it.
    std::int64_t deletedAt = 0;
    /// UTF-8, with every line break a single LF: the bytes the file holds.
    std::string text;
    /// When the reader kept only the first `largestNoteText` bytes of a longer text: the length
    /// of the whole text in the file; otherwise 0.
    std::size_t cutFrom = 0;
};

/// What a data file yields: the options when its header block was complete, and every note
/// up to the first damaged record.
struct StoredData
{
    std::optional<StoredOptions> options;
    std::vector<StoredNote> notes;
    /// The file holds more than `largestNoteCount` notes, of which only the first were read.
    bool moreNotes = false;
};

/// `bytes` with every CR LF and every lone CR as LF, the only line break a note's text holds.
std::string NormaliseLineBreaks(std::string bytes);

/// The bytes of a data file holding these options and notes. Text is stored as UTF-8 with
/// every line break as LF (a CR LF or lone CR in a note's text is written as LF), and each
/// length counts the body's bytes.
std::string WriteDataFile(const StoredOptions& options, const std::vector<StoredNote>& notes);

/// Where a data file's bytes come from, a piece at a time, so that reading a file never holds
/// more of it than the notes kept from it.
class DataFileSource
{
public:
    virtual ~DataFileSource() = default;
    /// Appends the next bytes to `bytes`; false when none are left.
    virtual bool ReadMore(std::string& bytes) = 0;
};

/// A data file's bytes held in memory, handed out `piece` bytes at a time.
class DataFileBytes : public DataFileSource
{
public:
    /// `bytes` must outlive the source.
    explicit DataFileBytes(const std::string& bytes, std::size_t piece = 1 << 16)
        : bytes(bytes), piece(piece)
    {
    }
    bool ReadMore(std::string& out) override;

private:
    const std::string& bytes;
    std::size_t piece;
    std::size_t pos = 0;
};

/// Reads a data file one note at a time, so that each note can be built and its text dropped
/// before the next is decoded. Never fails: reading stops at the first record that is
/// incomplete or damaged, keeping every note before it; a text body cut short by the end of the
/// file keeps what is there. Text that is not UTF-8 is read as Windows-1252, and of a text
/// longer than `largestNoteText` bytes only the first that many are kept.
class DataFileReader
{
public:
    /// Reads the header block; `source` must outlive the reader.
    explicit DataFileReader(DataFileSource& source);
    /// Reads the header block of a file held in memory; `bytes` must outlive the reader.
    explicit DataFileReader(const std::string& bytes);
    ~DataFileReader();

    /// The options, when the header block was complete.
    const std::optional<StoredOptions>& Options() const { return options; }
    /// The next note; false at the end of the notes.
    bool Next(StoredNote& note);
    /// Whether reading stopped at damage (a record or the header incomplete or unreadable, a
    /// text cut short) rather than at the end of the file; known once Next has said false.
    bool Damaged() const { return damaged; }

private:
    void ReadHeader();

    class ByteReader;
    std::unique_ptr<DataFileSource> ownSource;
    std::unique_ptr<ByteReader> reader;
    std::optional<StoredOptions> options;
    bool ended = false;
    bool damaged = false;
};

/// Every note of a data file at once (see DataFileReader), up to `largestNoteCount`.
StoredData ReadDataFile(const std::string& bytes);
/// Every note of a data file that is whole; nothing when it is damaged or incomplete.
std::optional<StoredData> ReadWholeDataFile(DataFileSource& source);
std::optional<StoredData> ReadWholeDataFile(const std::string& bytes);

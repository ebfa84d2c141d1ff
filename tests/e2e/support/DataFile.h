#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <utility>
#include <vector>

class XSession;

/// One note's record in the data file: each value in its text form, the text as it stands.
/// The harness reads the file on its own, apart from the program's reader.
struct NoteRecord
{
    std::string geometry;
    std::string noteColour;
    std::string titleColour;
    std::string onTop;
    std::string wordWrap;
    std::string font;
    std::string textColour;
    std::string text;
};

/// The whole content of a data file.
struct DataFileContent
{
    std::string version;
    std::string hideAll;
    std::string defaultFont;
    std::string defaultTextColour;
    std::vector<NoteRecord> notes;
};

/// A note as Norvale makes one: yellow, word wrap on, black DejaVu Sans 10.
NoteRecord PlainNote(const std::string& geometry, const std::string& text);
/// A data file of `notes` with the options a first start writes; `hideAll` as stored.
DataFileContent PlainData(std::vector<NoteRecord> notes, const std::string& hideAll = "0");

/// The texts of the notes of `data`, sorted; none when there is no data.
std::vector<std::string> SortedTexts(const std::optional<DataFileContent>& data);
/// The paths of the files in `dir` whose names start with `prefix`, sorted.
std::vector<std::string> FilesNamed(const std::string& dir, const std::string& prefix);

/// Splits a data file into its values; nothing when the bytes are not a well-formed file (every
/// line ends with CR LF, every text body has the length its record gives).
std::optional<DataFileContent> ParseDataFile(const std::string& bytes);
/// The bytes of a well-formed data file holding `data`: every line ended by CR LF, every length
/// counting the bytes of its text.
std::string FormatDataFile(const DataFileContent& data);

/// Norvale's data file in a session: $XDG_DATA_HOME/BrightfoldNorvale/15/norvale.bin.
class DataFile
{
public:
    explicit DataFile(const XSession& session);
    /// A data file somewhere else, such as the one beside a copy of the program.
    explicit DataFile(std::string path) : path(std::move(path)) {}

    const std::string& Path() const { return path; }
    /// The file's bytes; nothing when there is no file.
    std::optional<std::string> Read() const;
    /// The file's values; nothing when there is no file or it is not well formed.
    std::optional<DataFileContent> Parse() const;
    /// Replaces the file with `bytes`, creating its folder when it is missing.
    void Write(const std::string& bytes) const;
    /// Waits until the file's bytes differ from `before` (nothing: no file) and have stopped
    /// changing.
    bool WaitForChange(const std::optional<std::string>& before,
                       std::chrono::milliseconds timeout = std::chrono::seconds(10)) const;

private:
    std::string path;
};

/// Counts the saves of a data file from its creation on: each save puts a whole new file in
/// place, by renaming it over the old one or by writing it. Creates the file's folder (mode
/// 0700) when it is missing, so that saves can be seen before the first file exists.
class SaveCounter
{
public:
    explicit SaveCounter(const DataFile& file);
    ~SaveCounter();
    SaveCounter(const SaveCounter&) = delete;
    SaveCounter& operator=(const SaveCounter&) = delete;

    /// The saves so far.
    int Count();
    /// Waits until at least `wanted` saves have happened and returns how many there are then.
    /// A save still to come is not counted: only a later sign proves that none follows.
    int WaitForSaves(int wanted, std::chrono::milliseconds timeout = std::chrono::seconds(10));

private:
    std::string name;
    int fd = -1;
    int count = 0;
};

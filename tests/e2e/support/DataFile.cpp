/*
 * Turns a note data file into values and back, and watches it for changes while a test runs.
 * DataFile::Read fetches the raw bytes, which Parse hands to ParseDataFile; FormatDataFile goes
 * the other way, and its result can be passed to DataFile::Write. Both directions list the fields
 * in the same order, so a change to one needs the same change in the other. WaitForChange compares
 * contents, while SaveCounter counts directory events and so must exist before the first save it
 * should see.
 */
#include "DataFile.h"

#include <utility>

#include "Wait.h"
#include "XSession.h"

#include <sys/inotify.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace
{
/// Reads the data file's lines, each ended by CR LF.
class LineReader
{
public:
    explicit LineReader(const std::string& bytes) : bytes(bytes) {}

    // True only right after a complete line or body; leftover bytes without a CR LF make the next
    // Line fail instead.
    bool AtEnd() const { return at == bytes.size(); }

    bool Line(std::string& line)
    {
        const size_t end = bytes.find("\r\n", at);
        if (end == std::string::npos)
            return false;
        line = bytes.substr(at, end - at);
        at = end + 2;
        return true;
    }

    // Takes the text by length, not by searching for CR LF, so a text may hold line breaks itself:
    // length 4 reads "a\r\nb" and moves on 6 bytes.
    bool Body(size_t length, std::string& body)
    {
        if (bytes.size() - at < length + 2 || bytes.compare(at + length, 2, "\r\n") != 0)
            return false;
        body = bytes.substr(at, length);
        at += length + 2;
        return true;
    }

private:
    // Only a reference, so the string must outlive the reader.
    const std::string& bytes;
    size_t at = 0;
};

// Digits only, because strtoul alone would also take "-1", " 7" or "12x".
bool IsCount(const std::string& text)
{
    return !text.empty() && text.find_first_not_of("0123456789") == std::string::npos;
}
} // namespace

std::vector<std::string> SortedTexts(const std::optional<DataFileContent>& data)
{
    std::vector<std::string> texts;
    if (data)
        for (const NoteRecord& note : data->notes)
            texts.push_back(note.text);
    std::sort(texts.begin(), texts.end());
    return texts;
}

std::vector<std::string> FilesNamed(const std::string& dir, const std::string& prefix)
{
    std::vector<std::string> names;
    // The iterator's order is unspecified, hence the sort below; rfind from position 0 can match
    // only at the start of the name.
    for (const std::filesystem::directory_entry& entry : std::filesystem::directory_iterator(dir))
        if (entry.path().filename().string().rfind(prefix, 0) == 0)
            names.push_back(entry.path().string());
    std::sort(names.begin(), names.end());
    return names;
}

std::optional<DataFileContent> ParseDataFile(const std::string& bytes)
{
    LineReader reader(bytes);
    DataFileContent data;
    if (!reader.Line(data.version) || !reader.Line(data.hideAll) ||
        !reader.Line(data.defaultFont) || !reader.Line(data.defaultTextColour))
        return std::nullopt;
    // No records at all is valid, but one incomplete record rejects the whole file.
    while (!reader.AtEnd())
    {
        NoteRecord note;
        std::string length;
        if (!reader.Line(note.geometry) || !reader.Line(note.noteColour) ||
            !reader.Line(note.titleColour) || !reader.Line(note.onTop) ||
            !reader.Line(note.wordWrap) || !reader.Line(note.font) ||
            !reader.Line(note.textColour) || !reader.Line(length) || !IsCount(length) ||
            !reader.Body(std::strtoul(length.c_str(), nullptr, 10), note.text))
            return std::nullopt;
        data.notes.push_back(note);
    }
    return data;
}

NoteRecord PlainNote(const std::string& geometry, const std::string& text)
{
    // Values go by position into members that are all strings, so reordering NoteRecord would
    // still compile and mix them up.
    return {geometry, "255,255,192", "230,230,167", "0", "1", "DejaVu Sans,10,0,0,0,0",
            "0,0,0",  text};
}

DataFileContent PlainData(std::vector<NoteRecord> notes, const std::string& hideAll)
{
    return {"1", hideAll, "DejaVu Sans,10,0,0,0,0", "0,0,0", std::move(notes)};
}

std::string FormatDataFile(const DataFileContent& data)
{
    std::string bytes;
    const auto line = [&bytes](const std::string& text) { bytes += text + "\r\n"; };
    line(data.version);
    line(data.hideAll);
    line(data.defaultFont);
    line(data.defaultTextColour);
    for (const NoteRecord& note : data.notes)
    {
        line(note.geometry);
        line(note.noteColour);
        line(note.titleColour);
        line(note.onTop);
        line(note.wordWrap);
        line(note.font);
        line(note.textColour);
        // size() counts bytes, not characters: "é" in UTF-8 gives 2.
        line(std::to_string(note.text.size()));
        line(note.text);
    }
    return bytes;
}

DataFile::DataFile(const XSession& session)
    : path(session.DataHome() + "/BrightfoldNorvale/15/norvale.bin")
{
}

std::optional<std::string> DataFile::Read() const
{
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return std::nullopt;
    std::ostringstream bytes;
    // An empty file yields an empty string, which stays distinct from the nothing of a missing
    // file.
    bytes << file.rdbuf();
    return bytes.str();
}

std::optional<DataFileContent> DataFile::Parse() const
{
    const std::optional<std::string> bytes = Read();
    return bytes ? ParseDataFile(*bytes) : std::nullopt;
}

void DataFile::Write(const std::string& bytes) const
{
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file << bytes;
    // Flushing here brings a write error to light; the destructor would swallow it.
    if (!file.flush())
        throw std::runtime_error("cannot write " + path);
}

bool DataFile::WaitForChange(const std::optional<std::string>& before,
                             std::chrono::milliseconds timeout) const
{
    // Saving truncates the file and then writes it: only bytes that stay put are the new file.
    return WaitUntil(
        [&]
        {
            const std::optional<std::string> now = Read();
            // A save that writes identical bytes does not count as a change, but removal of the
            // file does.
            if (now == before)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            return Read() == now;
        },
        timeout);
}

SaveCounter::SaveCounter(const DataFile& file)
    : name(std::filesystem::path(file.Path()).filename().string())
{
    const std::filesystem::path dir = std::filesystem::path(file.Path()).parent_path();
    // Parent first, since create_directory makes one level only. Folders that already exist keep
    // their permissions.
    for (const std::filesystem::path& folder : {dir.parent_path(), dir})
        if (std::filesystem::create_directory(folder))
            std::filesystem::permissions(folder, std::filesystem::perms::owner_all);
    fd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    // Watches the folder, as a watch on the file would need it to exist and would stay with the
    // old file after a rename.
    if (fd < 0 || inotify_add_watch(fd, dir.c_str(), IN_MOVED_TO | IN_CLOSE_WRITE) < 0)
        throw std::runtime_error("cannot watch " + dir.string() + ": " + std::strerror(errno));
}

SaveCounter::~SaveCounter()
{
    close(fd);
}

int SaveCounter::Count()
{
    alignas(inotify_event) char buffer[4096];
    ssize_t length;
    // Non-blocking, so the loop ends once the queue is empty. Reading consumes events, which is
    // why the total is kept in a member.
    while ((length = read(fd, buffer, sizeof buffer)) > 0)
    {
        for (char* at = buffer; at < buffer + length;)
        {
            const inotify_event* event = reinterpret_cast<const inotify_event*>(at);
            // Skips other names, so writing a temporary file and renaming it into place counts
            // once.
            if (event->len > 0 && name == event->name)
                ++count;
            // Events vary in size, as len includes the name's padding: a 16-byte header with len
            // 16 steps 32 bytes.
            at += sizeof(inotify_event) + event->len;
        }
    }
    return count;
}

int SaveCounter::WaitForSaves(int wanted, std::chrono::milliseconds timeout)
{
    WaitUntil([&] { return Count() >= wanted; }, timeout);
    // Counts again to include saves that arrived since the last check; after a timeout the result
    // is below `wanted`.
    return Count();
}

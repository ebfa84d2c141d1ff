#include "storage/SupersededVersions.h"

#include "platform/HeldFolder.h"

#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
/// The most of the record read: far more than weeks of saves leave (a line a save), and the
/// newest lines are the ones read.
constexpr off_t largestRead = 4 << 20;

/// A digest eight bytes at a step, so that a note of a megabyte costs little more than reading
/// it. The record never leaves this machine, so the byte order of the words does not matter.
class Digest
{
public:
    void Add(const void* data, std::size_t size)
    {
        const auto* bytes = static_cast<const unsigned char*>(data);
        std::size_t at = 0;
        for (; at + 8 <= size; at += 8)
        {
            std::uint64_t word;
            std::memcpy(&word, bytes + at, 8);
            Mix(word);
        }
        std::uint64_t rest = 0;
        std::memcpy(&rest, bytes + at, size - at);
        // The length too, so that "ab" then "c" differs from "a" then "bc".
        Mix(rest ^ (static_cast<std::uint64_t>(size) << 56 | size));
    }
    void Add(const std::string& text) { Add(text.data(), text.size()); }
    void Add(int value) { Add(&value, sizeof value); }
    void Add(bool value) { Add(static_cast<int>(value)); }
    void Add(Rgb colour) { Add(colour.red << 16 | colour.green << 8 | colour.blue); }
    std::uint64_t Value() const { return state ^ state >> 31; }

private:
    void Mix(std::uint64_t word)
    {
        state = (state ^ word) * 0x9E3779B97F4A7C15u;
        state ^= state >> 29;
    }
    std::uint64_t state = 0xCBF29CE484222325u;
};

std::string Line(NoteDigest digest, char by, std::time_t when)
{
    char line[64];
    std::snprintf(line, sizeof line, "%016" PRIx64 " %c %lld\n", digest, by,
                  static_cast<long long>(when));
    return line;
}
} // namespace

NoteDigest DigestOf(const StoredNote& note)
{
    Digest digest;
    digest.Add(note.rect.x);
    digest.Add(note.rect.y);
    digest.Add(note.rect.width);
    digest.Add(note.rect.height);
    digest.Add(note.noteColour);
    digest.Add(note.titleColour);
    digest.Add(note.textColour);
    digest.Add(note.onTop);
    digest.Add(note.wordWrap);
    digest.Add(note.hiddenAlone);
    digest.Add(std::string(note.font.faceName.utf8_str()));
    digest.Add(note.font.pointSize);
    digest.Add(note.font.italic << 3 | note.font.bold << 2 | note.font.underline << 1 |
               static_cast<int>(note.font.strikethrough));
    digest.Add(note.text);
    return digest.Value();
}

SupersededVersions::SupersededVersions(std::function<std::time_t()> clock)
    : clock(std::move(clock))
{
}

SupersededVersions::~SupersededVersions() = default;

void SupersededVersions::KeepIn(std::unique_ptr<HeldFolder> keptIn, std::string fileName)
{
    folder = std::move(keptIn);
    name = std::move(fileName);
    loaded = false;
    entries.clear();
}

bool SupersededVersions::Holds(const StoredNote& note, bool deletedElsewhere) const
{
    Load();
    const auto found = entries.find(DigestOf(note));
    return found != entries.end() && (deletedElsewhere || found->second.by != By::Elsewhere);
}

void SupersededVersions::Record(const std::vector<const StoredNote*>& notes, By by)
{
    if (notes.empty())
        return;
    Load();
    const std::time_t now = clock();
    std::string lines;
    for (const StoredNote* note : notes)
    {
        const NoteDigest digest = DigestOf(*note);
        if (!entries.emplace(digest, Entry{now, by}).second)
            continue;
        lines += Line(digest, static_cast<char>(by), now);
    }
    if (lines.empty() || !folder)
        return;
    // Appended, never through a link, and only to a file of the user's own: the record is an
    // aid, and a write that fails means no more than that a stale version may come back.
    const int file = openat(folder->Descriptor(), name.c_str(),
                            O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC,
                            0600);
    if (file < 0)
        return;
    struct stat opened;
    if (fstat(file, &opened) == 0 && S_ISREG(opened.st_mode) && opened.st_uid == getuid() &&
        opened.st_nlink == 1)
    {
        const ssize_t written = write(file, lines.data(), lines.size());
        static_cast<void>(written);
    }
    close(file);
}

void SupersededVersions::Load() const
{
    if (loaded)
        return;
    loaded = true;
    if (!folder)
        return;
    std::string error;
    const int file = folder->OpenToRead(name, error);
    if (file < 0)
        return;
    struct stat opened;
    std::string bytes;
    bool cut = false;
    if (fstat(file, &opened) == 0 && opened.st_uid == getuid())
    {
        const off_t from = opened.st_size > largestRead ? opened.st_size - largestRead : 0;
        cut = from > 0;
        bytes.resize(static_cast<std::size_t>(opened.st_size - from));
        const ssize_t got = pread(file, bytes.data(), bytes.size(), from);
        bytes.resize(got > 0 ? static_cast<std::size_t>(got) : 0);
    }
    close(file);

    const std::time_t oldest = clock() - kept;
    bool dropped = cut;
    std::size_t at = 0;
    // A read that starts inside the file starts inside a line, which is passed over.
    if (cut)
        at = bytes.find('\n') == std::string::npos ? bytes.size() : bytes.find('\n') + 1;
    while (at < bytes.size())
    {
        std::size_t end = bytes.find('\n', at);
        if (end == std::string::npos)
            end = bytes.size();
        const std::string line = bytes.substr(at, end - at);
        at = end + 1;
        std::uint64_t digest = 0;
        char by = 0;
        long long when = 0;
        int used = 0;
        if (std::sscanf(line.c_str(), "%16" SCNx64 " %c %lld%n", &digest, &by, &when, &used) !=
                3 ||
            static_cast<std::size_t>(used) != line.size() ||
            (by != static_cast<char>(By::Here) && by != static_cast<char>(By::Replaced) &&
             by != static_cast<char>(By::Elsewhere)) ||
            when < oldest)
        {
            dropped = true;
            continue;
        }
        entries[digest] = Entry{static_cast<std::time_t>(when), static_cast<By>(by)};
    }
    if (dropped)
        Rewrite();
}

void SupersededVersions::Rewrite() const
{
    std::string bytes;
    for (const auto& [digest, entry] : entries)
        bytes += Line(digest, static_cast<char>(entry.by), entry.when);
    FileState written;
    std::string error;
    const std::string temp = folder->WriteNew("." + name + "-", bytes, 0600, written, error);
    if (!temp.empty() && !folder->Replace(temp, name, error))
        folder->Remove(temp);
}

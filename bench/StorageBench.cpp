// Times writing and reading data files of growing size, without a display.
#include "storage/DataFile.h"

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

namespace
{
// Gives every note the same text, built from whole lines until it has at least `textBytes`
// characters. For 200 that is 7 lines of 31, or 217 characters, which take 245 bytes as UTF-8
// because of the two non-ASCII characters.
std::vector<StoredNote> MakeNotes(int count, size_t textBytes)
{
    std::vector<StoredNote> notes(static_cast<size_t>(count));
    wxString text;
    while (text.length() < textBytes)
        text += wxString::FromUTF8("A line of a note with \xc3\xa9 and \xf0\x9f\x93\x9d.\n");
    for (size_t i = 0; i < notes.size(); ++i)
    {
        notes[i].rect = NoteRect{int(i), int(i) * 2, 200, 100};
        notes[i].font.faceName = "Sans";
        notes[i].font.pointSize = 10;
        notes[i].text = text.utf8_string();
    }
    return notes;
}

// Times all the runs as one span and returns the mean, so `runs` must not be zero: 5 runs in 40 ms
// give 8.
template <typename Work> double MillisecondsPerRun(int runs, Work work)
{
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < runs; ++i)
        work();
    const std::chrono::duration<double, std::milli> spent = std::chrono::steady_clock::now() - start;
    return spent.count() / runs;
}
} // namespace

int main()
{
    std::printf("%8s %12s %12s %12s %12s\n", "notes", "text bytes", "file bytes", "write ms",
                "read ms");
    const struct
    {
        int notes;
        size_t textBytes;
    } sizes[] = {{10, 200}, {100, 2000}, {1000, 2000}, {1, 1000000}, {10, 1000000}};
    for (const auto& size : sizes)
    {
        const std::vector<StoredNote> notes = MakeNotes(size.notes, size.textBytes);
        const StoredOptions options;
        std::string bytes;
        const int runs = 5;
        // Each run replaces `bytes`; the last result is what the read below parses, so writing has
        // to come first.
        const double write = MillisecondsPerRun(runs, [&] { bytes = WriteDataFile(options, notes); });
        size_t read = 0;
        const double parse = MillisecondsPerRun(runs, [&] { read = ReadDataFile(bytes).notes.size(); });
        // A count that differs after the round trip ends the program with status 1 before this
        // size's row is printed.
        if (read != notes.size())
            return 1;
        std::printf("%8d %12zu %12zu %12.2f %12.2f\n", size.notes, size.textBytes, bytes.size(),
                    write, parse);
    }
    return 0;
}

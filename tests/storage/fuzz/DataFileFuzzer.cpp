// libFuzzer entry: any bytes read as a data file; what is written from them must read back to
// the same notes and rewrite to the same bytes.
#include "storage/DataFile.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

// Fontconfig keeps its caches to the end of the process; they are not leaks of ours.
extern "C" const char* __asan_default_options()
{
    return "detect_leaks=0";
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    const StoredData read = ReadDataFile(bytes);
    // Read three bytes at a time, as the pieces of a file come, the same notes.
    DataFileBytes pieces(bytes, 3);
    DataFileReader reader(pieces);
    std::vector<StoredNote> notes;
    StoredNote note;
    while (reader.Next(note))
        notes.push_back(note);
    if (reader.Options().has_value() != read.options.has_value() ||
        notes.size() != read.notes.size() ||
        (read.options && WriteDataFile(*reader.Options(), notes) !=
                             WriteDataFile(*read.options, read.notes)))
        std::abort();
    if (!read.options)
    {
        if (!read.notes.empty())
            std::abort();
        return 0;
    }
    const std::string written = WriteDataFile(*read.options, read.notes);
    const StoredData again = ReadDataFile(written);
    if (!again.options || again.notes.size() != read.notes.size() ||
        WriteDataFile(*again.options, again.notes) != written)
        std::abort();
    return 0;
}

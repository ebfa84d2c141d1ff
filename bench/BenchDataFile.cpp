// Writes a Norvale data file holding the notes of the start-up comparison, without a display:
//   bench_datafile N FILE
#include "BenchNotes.h"
#include "storage/DataFile.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <vector>

int main(int argc, char** argv)
{
    if (argc != 3)
    {
        std::fprintf(stderr, "usage: %s NOTES FILE\n", argv[0]);
        return 2;
    }
    const int count = std::atoi(argv[1]);
    std::vector<StoredNote> notes;
    for (int i = 0; i < count; ++i)
        notes.push_back(BenchStoredNote(i, BenchNoteText(i).utf8_string()));
    std::ofstream file(argv[2], std::ios::binary | std::ios::trunc);
    file << WriteDataFile(StoredOptions(), notes);
    return file.good() ? 0 : 1;
}

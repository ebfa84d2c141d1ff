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
    std::vector<StoredNote> notes(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i)
    {
        StoredNote& note = notes[size_t(i)];
        const wxRect rect = BenchNoteRect(i);
        note.rect = NoteRect{rect.x, rect.y, rect.width, rect.height};
        note.font.faceName = "Sans";
        note.font.pointSize = 10;
        note.text = BenchNoteText(i).utf8_string();
    }
    std::ofstream file(argv[2], std::ios::binary | std::ios::trunc);
    file << WriteDataFile(StoredOptions(), notes);
    return file.good() ? 0 : 1;
}

#include "app/ProgramEntry.h"

#include "app/CommandClient.h"
#include "app/CommandLine.h"
#include "app/MainApp.h"
#include "find/NoteSearch.h"
#include "platform/XdgPaths.h"
#include "storage/DataFileLocation.h"
#include "storage/DataFileStore.h"

#include <cstdio>

wxIMPLEMENT_APP_NO_MAIN(MainApp);

namespace
{
/// Prints the notes of the data file as --list does, for a look while no Norvale runs; the
/// exit status.
int ListFromDataFile()
{
    DataFileStore store([] { return wxString(); });
    std::string error;
    const std::optional<StoredData> data =
        store.ReadAsItIs(ChooseDataFile(ExecutablePath()), error);
    if (!data)
    {
        std::fprintf(stderr, "norvale: cannot read the notes in %s: %s\n",
                     store.DataFilePath().utf8_str().data(), error.c_str());
        return 1;
    }
    const bool hideAll = data->options && data->options->hideAll;
    std::vector<ListedLine> notes;
    for (const StoredNote& note : data->notes)
    {
        char colour[8];
        std::snprintf(colour, sizeof colour, "#%02x%02x%02x", note.noteColour.red,
                      note.noteColour.green, note.noteColour.blue);
        notes.push_back({static_cast<unsigned>(notes.size() + 1), !hideAll && !note.hiddenAlone,
                         colour, NoteTitle(note.text).value_or(std::string())});
    }
    std::fputs(FormatList(notes).c_str(), stdout);
    return 0;
}
} // namespace

extern "C" __attribute__((visibility("default"))) int
NorvaleProgramMain(int argc, char** argv, const CommandRequest* request)
{
    if (request == nullptr)
        return wxEntry(argc, argv);
    if (request->kind == CommandRequest::Kind::List)
        return ListFromDataFile();
    if (request->kind == CommandRequest::Kind::Quit)
    {
        std::fputs("norvale: Norvale is not running\n", stderr);
        return 1;
    }
    // This one starts, and carries the command out once its notes are loaded.
    MainApp::SetStartCommand(*request);
    char* programOnly[] = {argv[0], nullptr};
    int programCount = 1;
    const int status = wxEntry(programCount, programOnly);
    return MainApp::CommandStatus().value_or(status);
}

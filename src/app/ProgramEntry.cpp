#include "app/ProgramEntry.h"

#include "app/CommandClient.h"
#include "app/CommandLine.h"
#include "app/MainApp.h"
#include "find/NoteSearch.h"
#include "platform/HeldFolder.h"
#include "platform/XdgPaths.h"
#include "storage/DataFileLocation.h"
#include "storage/DataFileStore.h"
#include "storage/DeletedNotes.h"

#include <wx/filename.h>

#include <cstdio>
#include <cstdlib>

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
        notes.push_back(
            {static_cast<unsigned>(notes.size() + 1),
             !hideAll && !note.hiddenAlone ? "shown" : "hidden",
             HexColour(note.noteColour.red, note.noteColour.green, note.noteColour.blue),
             NoteTitle(note.text).value_or(std::string())});
    std::fputs(FormatList(notes).c_str(), stdout);
    return 0;
}

/// Prints the deleted notes kept, as --list-deleted does, while no Norvale runs; makes no
/// folder. The exit status.
int ListDeletedFromStore()
{
    const DataFileChoice choice = ChooseDataFile(ExecutablePath());
    const std::string folderPath = choice.besideProgram
                                       ? wxFileName(choice.path).GetPath().utf8_string()
                                       : (XdgStateHome() + "/norvale").utf8_string();
    char* real = realpath(folderPath.c_str(), nullptr);
    // Before the first deletion there may be no folder: none deleted.
    if (real == nullptr)
        return 0;
    auto folder = std::make_unique<HeldFolder>();
    std::string error;
    const bool opened = folder->Open(real, error);
    std::free(real);
    DeletedNotes deleted;
    if (opened)
        deleted.KeepIn(std::move(folder), choice.besideProgram ? DeletedNotes::portableFileName
                                                               : DeletedNotes::fileName);
    const std::optional<std::vector<StoredNote>> kept = opened ? deleted.List(error) : std::nullopt;
    if (!kept)
    {
        std::fprintf(stderr, "norvale: cannot read the deleted notes: %s\n", error.c_str());
        return 1;
    }
    std::vector<ListedLine> notes;
    for (const StoredNote& note : *kept)
        notes.push_back(
            {static_cast<unsigned>(notes.size() + 1), DeletionTime(note.deletedAt),
             HexColour(note.noteColour.red, note.noteColour.green, note.noteColour.blue),
             NoteTitle(note.text).value_or(std::string())});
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
    if (request->kind == CommandRequest::Kind::ListDeleted)
        return ListDeletedFromStore();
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

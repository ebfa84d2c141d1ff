#include "app/ProgramEntry.h"

#include "app/CommandClient.h"
#include "app/CommandLine.h"
#include "app/CommandService.h"
#include "app/MainApp.h"
#include "find/NoteSearch.h"
#include "platform/HeldFolder.h"
#include "platform/XdgPaths.h"
#include "storage/DataFileLocation.h"
#include "storage/DataFileStore.h"
#include "storage/DeletedNotes.h"
#include "storage/Snapshots.h"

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

/// The folder at `path`, held, when it is there: nothing is made. Nothing, with `error` empty,
/// when it is not there (nothing was kept in it yet), or with `error` saying why it cannot be
/// opened.
std::unique_ptr<HeldFolder> OpenIfThere(const wxString& path, std::string& error)
{
    char* real = realpath(path.utf8_str(), nullptr);
    if (real == nullptr)
        return nullptr;
    auto folder = std::make_unique<HeldFolder>();
    const bool opened = folder->Open(real, error);
    std::free(real);
    return opened ? std::move(folder) : nullptr;
}

/// Prints the deleted notes kept, as --list-deleted does, while no Norvale runs; makes no
/// folder. The exit status.
int ListDeletedFromStore()
{
    const DataFileChoice choice = ChooseDataFile(ExecutablePath());
    std::string error;
    std::unique_ptr<HeldFolder> folder = OpenIfThere(
        choice.besideProgram ? wxFileName(choice.path).GetPath() : XdgStateHome() + "/norvale",
        error);
    // Before the first deletion there may be no folder: none deleted.
    if (!folder && error.empty())
        return 0;
    DeletedNotes deleted;
    if (folder)
        deleted.KeepIn(std::move(folder), choice.besideProgram ? DeletedNotes::portableFileName
                                                               : DeletedNotes::fileName);
    const std::optional<std::vector<StoredNote>> kept =
        error.empty() ? deleted.List(error) : std::nullopt;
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

/// Prints the daily snapshots, as --list-snapshots does, while no Norvale runs; makes no
/// folder. The exit status.
int ListSnapshotsFromFolder()
{
    const DataFileChoice choice = ChooseDataFile(ExecutablePath());
    std::string error;
    const std::unique_ptr<HeldFolder> folder =
        OpenIfThere(wxString::FromUTF8(Snapshots::FolderPath(
                        choice.besideProgram, wxFileName(choice.path).GetPath().utf8_string(),
                        (XdgStateHome() + "/norvale").utf8_string())),
                    error);
    if (!folder && !error.empty())
    {
        std::fprintf(stderr, "norvale: cannot read the snapshots: %s\n", error.c_str());
        return 1;
    }
    std::vector<ListedSnapshot> listed;
    if (folder)
        for (const Snapshots::Copy& copy : Snapshots::ReadAll(*folder))
            listed.push_back(CommandService::Listed(copy));
    std::fputs(FormatSnapshots(listed).c_str(), stdout);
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
    if (request->kind == CommandRequest::Kind::ListSnapshots)
        return ListSnapshotsFromFolder();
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

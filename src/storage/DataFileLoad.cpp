#include "storage/DataFileLoad.h"

#include "platform/AtomicFile.h"
#include "platform/TerminationSignals.h"
#include "storage/DataFileClaim.h"
#include "storage/DataFileSync.h"
#include "storage/FileSource.h"
#include "storage/KeptCopies.h"
#include "storage/NoteStorage.h"

#include <cstdio>

namespace
{
wxString Megabytes(std::size_t bytes)
{
    return wxString::Format("%.0f MB", static_cast<double>(bytes) / (1 << 20));
}

wxString CutMessage(const std::vector<std::size_t>& cutSizes)
{
    if (cutSizes.size() == 1)
        return wxString::Format("A note holds %s of text, more than a note can show; Norvale "
                                "shows its first %s.",
                                Megabytes(cutSizes[0]), Megabytes(largestNoteText));
    return wxString::Format("%zu notes hold more text than a note can show; Norvale shows the "
                            "first %s of each.",
                            cutSizes.size(), Megabytes(largestNoteText));
}
} // namespace

DataFileLoad::DataFileLoad()
{
    if (dataFilePath.empty())
    {
        wxString problem;
        if (!ClaimDataFile(problem))
        {
            std::fprintf(stderr, "norvale: %s\n", problem.utf8_str().data());
            return;
        }
    }
    StartSaves();
    path = DataFileTarget();
    RemoveLeftTempFiles(DirectoryOf(path));
    // Before the first byte is read: a change made while the start reads is a change from
    // outside.
    TakeDataFileState();
    file = std::make_unique<FileSource>();
    std::string error;
    if (!file->Open(path, error))
    {
        file.reset();
        // The notes the file holds are never overwritten with fewer: the notes of this run go
        // to a file of their own beside it.
        if (!error.empty())
        {
            const std::string runFile = BesideName(path, "new");
            SaveInstead(runFile);
            warnings.push_back(wxString::Format(
                "Norvale cannot read your notes file %s (%s), so it starts without the notes in "
                "it and leaves the file as it is. The notes you make now are saved in %s.",
                wxString::FromUTF8(path), wxString::FromUTF8(error), wxString::FromUTF8(runFile)));
        }
        return;
    }
    // Read a piece at a time: a note keeps at most largestNoteText bytes of its text, and the
    // start holds no more of the file than the notes keep.
    reader = std::make_unique<DataFileReader>(*file);
    read.options = reader->Options();
}

DataFileLoad::~DataFileLoad() = default;

std::optional<StoredOptions> DataFileLoad::Options() const
{
    return read.options;
}

bool DataFileLoad::Next(StoredNote& note)
{
    if (!reader || !reader->Next(note))
        return false;
    read.notes.push_back(note);
    if (note.cutFrom > 0)
        cutSizes.push_back(note.cutFrom);
    return true;
}

std::vector<wxString> DataFileLoad::Finish()
{
    // Ended during the start: nothing was changed, so the file stays as it is.
    if (TerminationRequested())
    {
        AbandonDataFile();
        return std::move(warnings);
    }
    const std::size_t count = read.notes.size();
    // What changes made elsewhere are told apart from, and merged against.
    RememberReadDataFile(std::move(read));
    if (!reader)
        return std::move(warnings);
    if (!file->Error().empty())
    {
        // As a file that cannot be read at all: never overwritten with fewer notes.
        const std::string runFile = BesideName(path, "new");
        SaveInstead(runFile);
        warnings.push_back(wxString::Format(
            "Norvale could read only part of your notes file %s (%s): it shows the %zu %s it "
            "read and leaves the file as it is. The notes you make now are saved in %s.",
            wxString::FromUTF8(path), wxString::FromUTF8(file->Error()), count,
            count == 1 ? "note" : "notes", wxString::FromUTF8(runFile)));
    }
    else if (reader->Damaged())
    {
        // The backup of the last file that read cleanly stays as it is: this one is worse.
        LeaveBackupAsItIs();
        KeepWholeFile("damaged",
                      wxString::Format("Part of your notes file %s is damaged: Norvale "
                                       "could read %zu %s of it, and shows %s.",
                                       wxString::FromUTF8(path), count,
                                       count == 1 ? "note" : "notes", count == 1 ? "it" : "them"));
    }
    else if (!cutSizes.empty())
        KeepWholeFile("whole", CutMessage(cutSizes));
    return std::move(warnings);
}

/// Keeps the file as it was read, since the notes built from it lack what it holds beyond
/// them; when it cannot be kept, nothing is saved this run. `what` tells what is missing.
void DataFileLoad::KeepWholeFile(const char* kind, const wxString& what)
{
    std::string error;
    const std::string copy = KeepCopy(path, kind, DataFileMode(path), error);
    if (!copy.empty())
    {
        warnings.push_back(what +
                           wxString::Format(" Your notes file as it was is kept whole as %s.",
                                            wxString::FromUTF8(copy)));
        return;
    }
    AbandonDataFile();
    warnings.push_back(what + wxString::Format(" Norvale cannot keep a whole copy of %s (%s), so "
                                               "it saves nothing this time and the file stays as "
                                               "it is.",
                                               wxString::FromUTF8(path),
                                               wxString::FromUTF8(error)));
}

#include "storage/DataFileLoad.h"

#include "platform/TerminationSignals.h"
#include "storage/DataFileStore.h"
#include "storage/FileSource.h"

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

DataFileLoad::DataFileLoad(DataFileStore& store) : store(store)
{
    if (!store.IsClaimed())
        return;
    store.BeginStart();
    const wxString path = store.DataFilePath();
    std::string error;
    const int opened = store.OpenAtStart(error);
    if (opened < 0)
    {
        // The notes the file holds are never overwritten with fewer: the notes of this run go
        // to a file of their own beside it.
        if (!error.empty())
        {
            const std::string runFile = store.SaveBeside("new");
            warnings.push_back(wxString::Format(
                "Norvale cannot read your notes file %s (%s), so it starts without the notes in "
                "it and leaves the file as it is. The notes you make now are saved in %s.",
                path, wxString::FromUTF8(error), wxString::FromUTF8(runFile)));
        }
        return;
    }
    file = std::make_unique<FileSource>();
    file->Adopt(opened);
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
    if (!reader || read.moreNotes || !reader->Next(note))
        return false;
    if (read.notes.size() == largestNoteCount)
    {
        read.moreNotes = true;
        return false;
    }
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
        store.Abandon();
        return std::move(warnings);
    }
    const std::size_t count = read.notes.size();
    const bool moreNotes = read.moreNotes;
    // What changes made elsewhere are told apart from, and merged against.
    store.RememberRead(std::move(read));
    if (!reader)
        return std::move(warnings);
    const wxString path = store.DataFilePath();
    if (!file->Error().empty())
    {
        // As a file that cannot be read at all: never overwritten with fewer notes.
        const std::string runFile = store.SaveBeside("new");
        warnings.push_back(wxString::Format(
            "Norvale could read only part of your notes file %s (%s): it shows the %zu %s it "
            "read and leaves the file as it is. The notes you make now are saved in %s.",
            path, wxString::FromUTF8(file->Error()), count, count == 1 ? "note" : "notes",
            wxString::FromUTF8(runFile)));
    }
    else if (!moreNotes && reader->Damaged())
    {
        // The backup of the last file that read cleanly stays as it is: this one is worse.
        store.LeaveBackupAsItIs();
        KeepWholeFile("damaged",
                      wxString::Format("Part of your notes file %s is damaged: Norvale "
                                       "could read %zu %s of it, and shows %s.",
                                       path, count, count == 1 ? "note" : "notes",
                                       count == 1 ? "it" : "them"));
    }
    else if (moreNotes)
        KeepWholeFile("whole",
                      wxString::Format("Your notes file %s holds more than %zu notes; Norvale "
                                       "shows the first %zu.",
                                       path, largestNoteCount, largestNoteCount));
    else if (!cutSizes.empty())
        KeepWholeFile("whole", CutMessage(cutSizes));
    return std::move(warnings);
}

/// Keeps the file as it was read, since the notes built from it lack what it holds beyond
/// them; when it cannot be kept, nothing is saved this run. `what` tells what is missing.
void DataFileLoad::KeepWholeFile(const char* kind, const wxString& what)
{
    std::string error;
    const std::string copy = store.KeepStartFile(kind, error);
    if (!copy.empty())
    {
        warnings.push_back(what +
                           wxString::Format(" Your notes file as it was is kept whole as %s.",
                                            wxString::FromUTF8(copy)));
        return;
    }
    store.Abandon();
    warnings.push_back(what + wxString::Format(" Norvale cannot keep a whole copy of %s (%s), so "
                                               "it saves nothing this time and the file stays as "
                                               "it is.",
                                               store.DataFilePath(), wxString::FromUTF8(error)));
}

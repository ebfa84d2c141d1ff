#include "storage/DataFileLoad.h"

#include "platform/TerminationSignals.h"
#include "storage/DataFileStore.h"
#include "storage/FileSource.h"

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
            StoreNotice notice{StoreNotice::Kind::CannotRead, path, wxString::FromUTF8(error)};
            notice.copy = wxString::FromUTF8(store.SaveBeside("new"));
            warnings.push_back(std::move(notice));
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

std::vector<StoreNotice> DataFileLoad::Finish()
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
        StoreNotice notice{StoreNotice::Kind::ReadInPart, path, wxString::FromUTF8(file->Error())};
        notice.copy = wxString::FromUTF8(store.SaveBeside("new"));
        notice.count = count;
        warnings.push_back(std::move(notice));
    }
    else if (!moreNotes && reader->Damaged())
    {
        // The backup of the last file that read cleanly stays as it is: this one is worse.
        store.LeaveBackupAsItIs();
        StoreNotice notice{StoreNotice::Kind::Damaged, path};
        notice.count = count;
        KeepWholeFile("damaged", std::move(notice));
    }
    else if (moreNotes)
        KeepWholeFile("whole", StoreNotice{StoreNotice::Kind::MoreNotes, path});
    else if (!cutSizes.empty())
    {
        StoreNotice notice{StoreNotice::Kind::LongTexts, path};
        notice.cutSizes = cutSizes;
        KeepWholeFile("whole", std::move(notice));
    }
    return std::move(warnings);
}

/// Keeps the file as it was read, since the notes built from it lack what it holds beyond
/// them; when it cannot be kept, nothing is saved this run. `notice` tells what is missing.
void DataFileLoad::KeepWholeFile(const char* kind, StoreNotice notice)
{
    std::string error;
    const std::string copy = store.KeepStartFile(kind, error);
    if (copy.empty())
    {
        store.Abandon();
        notice.copyError = wxString::FromUTF8(error);
    }
    notice.copy = wxString::FromUTF8(copy);
    warnings.push_back(std::move(notice));
}

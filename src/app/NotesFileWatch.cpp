#include "app/NotesFileWatch.h"

#include "app/NotesFile.h"
#include "platform/AtomicFile.h"
#include "platform/FolderWatch.h"
#include "storage/ConflictCopies.h"
#include "storage/DataFileClaim.h"

NotesFileWatch::NotesFileWatch()
{
    // The file itself, not a link to it: a sync engine replaces the file by renaming another
    // over it, in its own folder.
    const std::string path = DataFileTarget();
    dataName = path.substr(path.rfind('/') + 1);
    watch = std::make_unique<FolderWatch>(DirectoryOf(path),
                                          [this](const std::string& name) { OnChanged(name); });
    // What came while the start read the file, before the watch.
    OnChanged(dataName);
}

NotesFileWatch::~NotesFileWatch() = default;

void NotesFileWatch::OnChanged(const std::string& name)
{
    if (name == dataName)
    {
        if (FollowNotesFile())
            SaveNotes();
        // A conflict copy told of while the data file was being replaced waits for it.
        TakeConflictCopies();
    }
    else if (IsConflictCopyName(name, dataName))
        TakeConflictCopies();
}

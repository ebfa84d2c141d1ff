#pragma once

#include "app/Delays.h"
#include "platform/FolderWatch.h"
#include "platform/HeldFolder.h"

#include <wx/timer.h>

#include <chrono>
#include <map>
#include <memory>
#include <string>
#include <vector>

class ConflictCopies;
class DataFileStore;
class NotesFile;

/// Follows the data file while the program runs: a change written there from outside (a sync
/// engine bringing another machine's notes) comes into the notes on the screen and is saved
/// back merged, and a sync engine's conflict copy of the file is merged in and taken away.
/// A file written in place is taken in only once its writer has closed it, and a conflict copy
/// once it has stood unchanged for a moment, so that the engine has finished writing it.
class NotesFileWatch : public wxEvtHandler
{
public:
    /// Watches the data file's folder of `store` for `file`, both of which must outlive it,
    /// and takes in what changed since the start read the file and the conflict copies that
    /// are there already.
    /// A writer in place that holds the file open `delays.writerWaitMs` after its last write is
    /// waited for no longer.
    NotesFileWatch(NotesFile& file, DataFileStore& store, const Delays& delays);
    ~NotesFileWatch() override;
    NotesFileWatch(const NotesFileWatch&) = delete;
    NotesFileWatch& operator=(const NotesFileWatch&) = delete;

    /// Whether another program is writing the data file in place and has not closed it.
    bool IsBeingWritten() const;
    /// Saves the notes once that program has finished (or has written nothing for a while).
    void SaveOnceWritten();

private:
    void OnChanges(const std::vector<FolderChange>& changes);
    void CopyChanged(const std::string& name, bool own);
    void TakeNextCopies();
    void OnWaitOver(wxTimerEvent& event);

    NotesFile& file;
    DataFileStore& store;
    std::string dataName;
    std::unique_ptr<ConflictCopies> conflictCopies;
    /// A conflict copy told of and not yet taken in.
    struct CopySeen
    {
        /// Its state when last looked at: it is read once that has stayed so for a moment.
        FileState state;
        std::chrono::steady_clock::time_point since;
        /// When this run first heard of it.
        std::chrono::steady_clock::time_point first;
        /// The engine made it of this run's own version, moved aside.
        bool own = false;
    };
    /// A flood is taken a part at a time, so that the notes and the end of the program never
    /// wait for all of it.
    std::map<std::string, CopySeen> copiesDue;
    bool copiesScheduled = false;
    wxTimer copyWait;
    const int copySettleMs;
    const int foreignCopyWaitMs;
    /// Another program writes the data file in place and has not closed it yet.
    bool beingWritten = false;
    bool saveWaiting = false;
    /// How long a save waits for a writer that stopped writing without closing the file.
    const int writerWaitMs;
    wxTimer writerWait;
    std::unique_ptr<FolderWatch> watch;
};

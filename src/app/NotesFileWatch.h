#pragma once

#include <memory>
#include <string>

class FolderWatch;

/// Follows the data file while the program runs: a change written there from outside (a sync
/// engine bringing another machine's notes) comes into the notes on the screen and is saved
/// back merged, and a sync engine's conflict copy of the file is merged in and removed.
class NotesFileWatch
{
public:
    /// Watches the folder of the file a save replaces, and takes in what changed since the
    /// start read the file and the conflict copies that are there already.
    NotesFileWatch();
    ~NotesFileWatch();
    NotesFileWatch(const NotesFileWatch&) = delete;
    NotesFileWatch& operator=(const NotesFileWatch&) = delete;

private:
    void OnChanged(const std::string& name);

    std::string dataName;
    std::unique_ptr<FolderWatch> watch;
};

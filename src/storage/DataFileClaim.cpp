#include "storage/DataFileClaim.h"

#include "platform/AtomicFile.h"
#include "platform/FileLock.h"
#include "platform/SafeFolder.h"
#include "platform/XdgPaths.h"
#include "storage/DataFileLocation.h"

#include <wx/filename.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <sys/stat.h>

wxString dataFilePath;

namespace
{
// Held from the choice of the data file to the end of the run: no other Norvale writes it.
std::unique_ptr<FileLock> dataFileLock;
// The data file is the one beside the program: its path is checked again at every save.
bool besideProgram = false;

std::string LockPath()
{
    // The lock sits beside the file a save replaces, so that two runs reaching one file through
    // different names, logins or lock folders still find each other.
    return DataFileTarget() + ".lock";
}
} // namespace

bool ClaimDataFile(wxString& problem)
{
    dataFileLock.reset();
    dataFilePath.clear();
    const DataFileChoice choice = ChooseDataFile();
    besideProgram = choice.besideProgram;
    dataFilePath = choice.path;
    if (!besideProgram)
        MakeDirs(wxFileName(dataFilePath).GetPath(), 0700);
    if (!choice.refused.empty())
        std::fprintf(stderr, "norvale: not using %s beside the program: %s; using %s.\n",
                     choice.refused.utf8_str().data(), choice.why.utf8_str().data(),
                     dataFilePath.utf8_str().data());

    auto lock = std::make_unique<FileLock>();
    std::string error;
    switch (lock->Take(LockPath(), error))
    {
    case FileLock::Result::Held:
        dataFileLock = std::move(lock);
        return true;
    case FileLock::Result::HeldElsewhere:
        problem = wxString::Format("Norvale is already running with the notes in\n%s.",
                                   wxString::FromUTF8(DataFileTarget()));
        break;
    case FileLock::Result::Failed:
        problem = wxString::Format(
            "Norvale cannot lock its notes in %s (%s), so it cannot make sure that no other "
            "Norvale writes them at the same time.\nNorvale ends without opening them.",
            wxString::FromUTF8(DataFileTarget()), wxString::FromUTF8(error));
        break;
    }
    dataFilePath.clear();
    return false;
}

void AbandonDataFile()
{
    dataFilePath.clear();
}

std::string DataFileTarget()
{
    // Links followed, so that a link the user made to keep the notes elsewhere survives the
    // replacement of the file.
    std::string path = dataFilePath.utf8_string();
    if (char* real = realpath(path.c_str(), nullptr))
    {
        path = real;
        std::free(real);
    }
    return path;
}

std::string WhyOthersMayChangeDataFile()
{
    if (!besideProgram)
        return std::string();
    return WhyOthersMayChange(DirectoryOf(dataFilePath.utf8_string()));
}

mode_t DataFileMode(const std::string& target)
{
    struct stat link;
    struct stat file;
    if (lstat(dataFilePath.utf8_string().c_str(), &link) == 0 && S_ISLNK(link.st_mode) &&
        stat(target.c_str(), &file) == 0)
        return file.st_mode & 0777;
    return 0600;
}

LockKept KeepDataFileLock(std::string& error)
{
    if (dataFileLock && dataFileLock->StillHeld())
        return LockKept::Held;
    auto lock = std::make_unique<FileLock>();
    const FileLock::Result taken = lock->Take(LockPath(), error);
    if (taken == FileLock::Result::Held)
    {
        dataFileLock = std::move(lock);
        return LockKept::Held;
    }
    dataFileLock.reset();
    return taken == FileLock::Result::HeldElsewhere ? LockKept::HeldElsewhere : LockKept::Failed;
}

#include "storage/KeptCopies.h"

#include "platform/HeldFolder.h"

#include <cerrno>
#include <ctime>
#include <functional>

namespace
{
std::string Stamp()
{
    char stamp[32];
    const std::time_t now = std::time(nullptr);
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", std::localtime(&now));
    return stamp;
}

/// Tries `make` on `name`.`kind`-<stamp>, then on the same with "-2", "-3"... while `make`
/// fails with errno EEXIST. Returns the name it made, or empty.
std::string AtFreeName(const std::string& name, const char* kind,
                       const std::function<bool(const std::string&)>& make)
{
    const std::string base = name + "." + kind + "-" + Stamp();
    for (int number = 1; number <= 1000; ++number)
    {
        const std::string candidate = number == 1 ? base : base + "-" + std::to_string(number);
        if (make(candidate))
            return candidate;
        if (errno != EEXIST)
            break;
    }
    return std::string();
}
} // namespace

std::string FreeKeptName(const HeldFolder& folder, const std::string& name, const char* kind)
{
    return AtFreeName(name, kind,
                      [&](const std::string& candidate)
                      {
                          errno = EEXIST;
                          return !folder.StateOf(candidate).exists;
                      });
}

std::string SaveFilePrefix(const std::string& name)
{
    return "." + name + ".";
}

bool IsSaveFile(const std::string& entry, const std::string& name)
{
    return entry.compare(0, SaveFilePrefix(name).size(), SaveFilePrefix(name)) == 0;
}

std::string KeepCopy(const HeldFolder& folder, int file, const std::string& name, const char* kind,
                     mode_t mode, std::string& error)
{
    // A second name costs no room; a file removed since, or a file system without second
    // names, gets a copy.
    const std::string linked = AtFreeName(
        name, kind, [&](const std::string& copy) { return folder.LinkOpenFile(file, copy); });
    if (!linked.empty())
        return linked;
    const std::string copied = AtFreeName(
        name, kind, [&](const std::string& copy) { return folder.CopyNew(file, copy, mode, error); });
    if (copied.empty() && error.empty())
        error = "cannot keep a copy beside " + folder.PathOf(name);
    return copied;
}

std::string MoveToKeptCopy(const HeldFolder& folder, const std::string& entry,
                           const std::string& name, const char* kind)
{
    return AtFreeName(name, kind,
                      [&](const std::string& copy) { return folder.RenameNew(entry, copy); });
}

std::string WriteKeptCopy(const HeldFolder& folder, const std::string& name, const char* kind,
                          const std::string& bytes, std::string& error)
{
    FileState written;
    const std::string temp = folder.WriteNew(SaveFilePrefix(name), bytes, 0600, written, error);
    if (temp.empty())
        return std::string();
    const std::string kept = MoveToKeptCopy(folder, temp, name, kind);
    if (kept.empty())
    {
        error = "cannot keep a copy beside " + folder.PathOf(name);
        folder.Remove(temp);
    }
    return kept;
}

bool KeepBackup(const HeldFolder& folder, int file, const std::string& name, std::string& error)
{
    const std::string backup = name + ".bak";
    const std::string temp = SaveFilePrefix(name) + "bak";
    folder.Remove(temp);
    // A second name of the very file the start read keeps it without reading it, and without a
    // moment in which either name is missing. A file removed since, or a file system without
    // second names, gets a copy. The backup shares the file's mode: a chmod here would change
    // the file itself.
    if (!folder.LinkOpenFile(file, temp) && !folder.CopyNew(file, temp, 0600, error))
    {
        if (error.empty())
            error = "cannot keep " + folder.PathOf(backup);
        return false;
    }
    const bool replaced = folder.Replace(temp, backup, error);
    // A rename between two names of one file does nothing.
    folder.Remove(temp);
    return replaced;
}

void RemoveLeftSaveFiles(const HeldFolder& folder, const std::string& name)
{
    for (const std::string& entry : folder.Names())
        if (IsSaveFile(entry, name))
            folder.Remove(entry);
}

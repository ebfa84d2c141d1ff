/*
 * Writes the new content to a temporary file, renames it over the target and syncs the folder, all
 * through one HeldFolder opened on the resolved directory.
 */
#include "platform/AtomicFile.h"

#include "platform/HeldFolder.h"

#include <cstdlib>

std::string DirectoryOf(const std::string& path)
{
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

bool ReplaceFileAtomically(const std::string& path, const std::string& bytes, mode_t mode,
                           std::string& error)
{
    const std::string dir = DirectoryOf(path);
    // Without a slash, npos + 1 wraps to 0 and the whole path is the name: "a.txt" gives "." and
    // "a.txt".
    const std::string name = path.substr(path.rfind('/') + 1);
    // Null when the folder cannot be resolved; Open is then skipped, and free accepts null.
    char* real = realpath(dir.c_str(), nullptr);
    HeldFolder folder;
    const bool opened = real != nullptr && folder.Open(real, error);
    std::free(real);
    if (!opened)
    {
        error = "cannot create a file in " + dir;
        return false;
    }
    FileState written;
    // Errors name the file being replaced: the temporary name means nothing to the user.
    const std::string temp = folder.WriteNew("." + name + ".", bytes, mode, written, error);
    if (temp.empty())
    {
        error = "cannot write " + path;
        return false;
    }
    if (!folder.Replace(temp, name, error))
    {
        folder.Remove(temp);
        return false;
    }
    folder.Sync();
    return true;
}

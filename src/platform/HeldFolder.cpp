/*
 * Creates, reads, renames and links files relative to one open folder descriptor, so a name is
 * looked up in that folder even after its path leads elsewhere. WriteNew and CopyNew finish a
 * file's bytes, mode and fsync before they report success, and remove it on failure. A file from
 * WriteNew can then go to its final name through SwapIn, Replace or RenameNew, after which Sync
 * flushes the folder itself. FileState snapshots let a caller compare an entry before and after.
 * Failures travel through errno, so the order of calls around an error matters.
 */
#include "platform/HeldFolder.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
// Reads errno, so it has to run before a cleanup call such as close or unlinkat can change it.
std::string ErrorText(const std::string& action)
{
    return action + ": " + std::strerror(errno);
}

FileState StateFrom(const struct stat& info)
{
    FileState state;
    state.exists = true;
    state.link = S_ISLNK(info.st_mode);
    state.regular = S_ISREG(info.st_mode);
    state.device = info.st_dev;
    state.inode = info.st_ino;
    state.size = info.st_size;
    state.modified = info.st_mtim;
    // Keeps the permission, setuid, setgid and sticky bits and drops the file type: 0100644
    // becomes 0644.
    state.mode = info.st_mode & 07777;
    return state;
}

bool WriteAll(int file, const std::string& bytes)
{
    size_t done = 0;
    while (done < bytes.size())
    {
        const ssize_t count = write(file, bytes.data() + done, bytes.size() - done);
        if (count < 0 && errno == EINTR)
            continue;
        // A write that makes no progress sets no errno, so one is supplied for the caller's
        // message.
        if (count == 0)
            errno = EIO;
        if (count <= 0)
            return false;
        done += static_cast<size_t>(count);
    }
    return true;
}

// Each byte picks one of 62 letters and digits: 200 % 62 is 14, which gives 'O'. Uniqueness is not
// promised here; WriteNew's O_EXCL catches a name already in use.
std::string RandomSuffix()
{
    static const char letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    unsigned char random[6] = {};
    if (getrandom(random, sizeof random, 0) != static_cast<ssize_t>(sizeof random))
    {
        // Only unique, not secret: the folder's mode keeps others out.
        static unsigned counter = 0;
        const unsigned seed = static_cast<unsigned>(getpid()) * 2654435761u + ++counter;
        for (size_t i = 0; i < sizeof random; ++i)
            random[i] = static_cast<unsigned char>(seed >> (i * 5));
    }
    std::string suffix;
    for (const unsigned char byte : random)
        suffix += letters[byte % (sizeof letters - 1)];
    return suffix;
}
} // namespace

// Permissions are left out, so a chmod alone does not count as a change. Two missing entries are
// equal, since their fields all keep the defaults.
bool FileState::operator==(const FileState& other) const
{
    return exists == other.exists && link == other.link && device == other.device &&
           inode == other.inode && size == other.size &&
           modified.tv_sec == other.modified.tv_sec && modified.tv_nsec == other.modified.tv_nsec;
}

FileState StateOfOpenFile(int file)
{
    struct stat info;
    return fstat(file, &info) == 0 ? StateFrom(info) : FileState();
}

HeldFolder::~HeldFolder()
{
    if (fd >= 0)
        close(fd);
}

bool HeldFolder::Open(const std::string& folder, std::string& error)
{
    if (fd >= 0)
        close(fd);
    // The path is stored even when opening fails, while fd then stays -1 and IsOpen is false.
    path = folder;
    fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        error = ErrorText("cannot open the folder " + folder);
    return fd >= 0;
}

FileState HeldFolder::StateOf(const std::string& name) const
{
    struct stat info;
    if (fd < 0 || fstatat(fd, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0)
        return FileState();
    return StateFrom(info);
}

// A folder that cannot be listed gives an empty list, the same as an empty folder. The order is
// whatever readdir delivers.
std::vector<std::string> HeldFolder::Names() const
{
    std::vector<std::string> names;
    // A listing of its own: closing it closes the descriptor it was given.
    const int listingFd = fd < 0 ? -1 : openat(fd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    DIR* listing = listingFd < 0 ? nullptr : fdopendir(listingFd);
    if (listing == nullptr)
    {
        if (listingFd >= 0)
            close(listingFd);
        return names;
    }
    while (const dirent* entry = readdir(listing))
        if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0)
            names.push_back(entry->d_name);
    closedir(listing);
    return names;
}

int HeldFolder::OpenToRead(const std::string& name, std::string& error) const
{
    const int file = openat(fd, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (file < 0)
    {
        // A missing name or a link is an expected outcome and leaves `error` untouched.
        if (errno != ENOENT && errno != ELOOP && StateOf(name).regular)
            error = std::strerror(errno);
        return -1;
    }
    // Checks the file actually opened, not the name, which may lead to another file by now. On
    // success the caller owns the descriptor and must close it.
    struct stat info;
    if (fstat(file, &info) != 0 || !S_ISREG(info.st_mode))
    {
        close(file);
        return -1;
    }
    return file;
}

std::string HeldFolder::WriteNew(const std::string& prefix, const std::string& bytes, mode_t mode,
                                 FileState& written, std::string& error) const
{
    std::string name;
    int file = -1;
    for (int attempt = 0; attempt < 100 && file < 0; ++attempt)
    {
        name = prefix + RandomSuffix();
        // O_EXCL makes creation fail with EEXIST when the name is in use, and only that failure is
        // worth another suffix.
        file = openat(fd, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (file < 0 && errno != EEXIST)
            break;
    }
    if (file < 0)
    {
        error = ErrorText("cannot create a file in " + path);
        return std::string();
    }
    // The mode is set after the bytes are written, so the file stays private until complete, and
    // fchmod is not narrowed by the umask as the mode given to openat is.
    bool ok = WriteAll(file, bytes) && fchmod(file, mode) == 0 && fsync(file) == 0;
    if (ok)
        written = StateOfOpenFile(file);
    if (!ok)
        error = ErrorText("cannot write in " + path);
    // Closing can report a late write error, which counts as a failure unless an earlier one has
    // already been recorded.
    if (close(file) != 0 && ok)
    {
        error = ErrorText("cannot write in " + path);
        ok = false;
    }
    if (!ok)
    {
        unlinkat(fd, name.c_str(), 0);
        return std::string();
    }
    return name;
}

HeldFolder::Swap HeldFolder::SwapIn(const std::string& from, const std::string& to, bool toExists,
                                    std::string& error) const
{
    const unsigned flags = toExists ? RENAME_EXCHANGE : RENAME_NOREPLACE;
    if (renameat2(fd, from.c_str(), fd, to.c_str(), flags) == 0)
        return toExists ? Swap::Exchanged : Swap::Placed;
    // An exchange needs both names, so ENOENT means one has vanished; a placement needs `to` free,
    // so EEXIST means something stands there. Both are reported as Taken, without setting `error`.
    if (toExists ? errno == ENOENT : errno == EEXIST)
        return Swap::Taken;
    if (errno == EINVAL || errno == ENOSYS || errno == EOPNOTSUPP)
        return Swap::Unsupported;
    error = ErrorText("cannot replace " + PathOf(to));
    return Swap::Failed;
}

bool HeldFolder::Replace(const std::string& from, const std::string& to, std::string& error) const
{
    if (renameat(fd, from.c_str(), fd, to.c_str()) == 0)
        return true;
    error = ErrorText("cannot replace " + PathOf(to));
    return false;
}

// On failure errno is left for the caller, from whichever of renameat2 or linkat failed last. The
// linkat route also refuses an existing `to`, and both names exist for a moment until the old one
// is unlinked.
bool HeldFolder::RenameNew(const std::string& from, const std::string& to) const
{
    if (renameat2(fd, from.c_str(), fd, to.c_str(), RENAME_NOREPLACE) == 0)
        return true;
    if (errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP)
        return false;
    // A file system that cannot refuse to replace: a second name and the first one gone.
    if (linkat(fd, from.c_str(), fd, to.c_str(), 0) != 0)
        return false;
    unlinkat(fd, from.c_str(), 0);
    return true;
}

bool HeldFolder::CopyNew(int from, const std::string& to, mode_t mode, std::string& error) const
{
    const int file = openat(fd, to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (file < 0)
    {
        if (errno != EEXIST)
            error = ErrorText("cannot create " + PathOf(to));
        return false;
    }
    char buffer[65536];
    off_t offset = 0;
    bool ok = true;
    for (;;)
    {
        // Reading at an explicit offset leaves the file position of the caller's descriptor alone
        // and copies from the start wherever that position is.
        const ssize_t count = pread(from, buffer, sizeof buffer, offset);
        if (count < 0 && errno == EINTR)
            continue;
        if (count <= 0)
        {
            // Zero is the end of the file and a success; a negative count is a read error.
            ok = count == 0;
            break;
        }
        if (!WriteAll(file, std::string(buffer, static_cast<size_t>(count))))
        {
            ok = false;
            break;
        }
        offset += count;
    }
    ok = ok && fchmod(file, mode) == 0 && fsync(file) == 0;
    if (!ok)
        error = ErrorText("cannot write " + PathOf(to));
    if (close(file) != 0 && ok)
    {
        error = ErrorText("cannot write " + PathOf(to));
        ok = false;
    }
    if (!ok)
    {
        unlinkat(fd, to.c_str(), 0);
        // Not to be taken for a name already in use.
        errno = EIO;
    }
    return ok;
}

bool HeldFolder::LinkNew(const std::string& from, const std::string& to) const
{
    // With flags 0 linkat would give a symbolic link itself a second name, so links are refused
    // beforehand.
    return !StateOf(from).link && linkat(fd, from.c_str(), fd, to.c_str(), 0) == 0;
}

bool HeldFolder::LinkOpenFile(int file, const std::string& to) const
{
    // The descriptor's own entry in /proc leads to the very file it holds open.
    const std::string self = "/proc/self/fd/" + std::to_string(file);
    // Without AT_SYMLINK_FOLLOW the call would try to link the /proc entry itself, which lies on
    // another file system.
    return linkat(AT_FDCWD, self.c_str(), fd, to.c_str(), AT_SYMLINK_FOLLOW) == 0;
}

void HeldFolder::Remove(const std::string& name) const
{
    // A folder is not removed with flags 0, and a failure is not reported.
    unlinkat(fd, name.c_str(), 0);
}

// The fsync of a file does not cover its name, which belongs to the folder.
void HeldFolder::Sync() const
{
    if (fd >= 0)
        fsync(fd);
}

#pragma once

#include <sys/types.h>

#include <ctime>
#include <string>
#include <vector>

/// What tells one state of a directory entry from another without reading it: a sync engine
/// renames a new file into place (a new inode), an editor writes in place (a new time or size).
/// Not the status time: keeping a copy as a hard link changes it.
struct FileState
{
    bool exists = false;
    /// A symbolic link stands there (never followed).
    bool link = false;
    bool regular = false;
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    timespec modified{};
    mode_t mode = 0;

    bool operator==(const FileState& other) const;
    bool operator!=(const FileState& other) const { return !(*this == other); }
};

/// A folder held open by its descriptor from the moment it is opened: every operation below
/// happens inside that very folder, by names without a slash, and follows no symbolic link that
/// stands at a name. A link put in place of the folder, or of a folder above it, leads nothing
/// elsewhere. Nothing here overwrites a file unless the name says so.
class HeldFolder
{
public:
    HeldFolder() = default;
    ~HeldFolder();
    HeldFolder(const HeldFolder&) = delete;
    HeldFolder& operator=(const HeldFolder&) = delete;

    /// Opens the folder at `path`, which must be a real path (no link on the way); false with
    /// `error` set when it cannot.
    bool Open(const std::string& path, std::string& error);
    bool IsOpen() const { return fd >= 0; }
    /// The path the folder was opened at, for messages.
    const std::string& Path() const { return path; }
    /// `name` in the folder, for messages.
    std::string PathOf(const std::string& name) const { return path + "/" + name; }
    /// The descriptor, for a watch of the folder.
    int Descriptor() const { return fd; }

    FileState StateOf(const std::string& name) const;
    /// The names in the folder, without "." and "..".
    std::vector<std::string> Names() const;

    /// Opens the regular file `name` to read, never through a link, and without waiting on a
    /// FIFO. -1 when there is none or something else stands there; `error` then says why a
    /// regular file could not be opened and stays empty otherwise.
    int OpenToRead(const std::string& name, std::string& error) const;

    /// Writes `bytes` to a new file named `prefix` and six random characters, created with mode
    /// 0600, given `mode` and flushed to the disk. Returns its name, or empty with `error` set.
    /// `written` is its state.
    std::string WriteNew(const std::string& prefix, const std::string& bytes, mode_t mode,
                         FileState& written, std::string& error) const;

    enum class Swap
    {
        Exchanged,   ///< `from` and `to` traded places: `from` now holds what `to` held
        Placed,      ///< there was nothing at `to`, and `from` is there now
        Taken,       ///< something came to `to` meanwhile (only when nothing was expected)
        Unsupported, ///< the file system cannot exchange two names
        Failed,      ///< `error` says why
    };
    /// Puts the file `from` at `to` in one step. When `toExists`, the two trade places, so that
    /// whatever stood at `to` the moment before comes out under the name `from` and nothing is
    /// overwritten unseen; otherwise `from` goes to `to` only while nothing stands there.
    Swap SwapIn(const std::string& from, const std::string& to, bool toExists,
                std::string& error) const;
    /// Renames `from` to `to`, replacing what stands at `to`.
    bool Replace(const std::string& from, const std::string& to, std::string& error) const;
    /// Renames `from` to `to` only while no file stands at `to`; false when one does (errno
    /// EEXIST) or the rename fails.
    bool RenameNew(const std::string& from, const std::string& to) const;
    /// Copies the open file `from` to a new file `to` (with `mode`, flushed to the disk) when
    /// none stands there; false with errno EEXIST when one does, or with `error` set.
    bool CopyNew(int from, const std::string& to, mode_t mode, std::string& error) const;
    /// Gives the file `from` the further name `to` when none stands there (not for a link).
    bool LinkNew(const std::string& from, const std::string& to) const;
    /// Gives the open file `file` the further name `to` when none stands there.
    bool LinkOpenFile(int file, const std::string& to) const;
    void Remove(const std::string& name) const;
    /// Flushes the folder's entries to the disk, so that a rename survives a crash.
    void Sync() const;

private:
    int fd = -1;
    std::string path;
};

/// The state of the open file `file`.
FileState StateOfOpenFile(int file);

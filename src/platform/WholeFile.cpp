/*
 * Reads a regular file in pieces through a descriptor that `FileChunks` owns, from `Open` or
 * `Adopt` until it is destroyed. `ReadWholeFile` is the loop over it that gathers the pieces in
 * one string. `ReadMore` returns false for every kind of ending, so only `error` tells a failed
 * read from the rest.
 */
#include "platform/WholeFile.h"

#include "platform/TerminationSignals.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

FileChunks::~FileChunks()
{
    if (fd >= 0)
        close(fd);
}

bool FileChunks::Open(const std::string& path, std::string& error)
{
    // Non-blocking, so that a FIFO in the file's place cannot stall the start.
    fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    struct stat info;
    if (fd < 0)
    {
        if (errno != ENOENT && stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode))
            error = std::strerror(errno);
        return false;
    }
    // The check is made on the open descriptor, not on the path, so it judges the very file that
    // will be read, even if the path is replaced meanwhile.
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode))
    {
        close(fd);
        // Without this the destructor would close the same number again, which may belong to
        // another file by then.
        fd = -1;
        return false;
    }
    size = static_cast<std::size_t>(info.st_size);
    return true;
}

void FileChunks::Adopt(int file)
{
    if (fd >= 0)
        close(fd);
    fd = file;
    struct stat info;
    size = fstat(fd, &info) == 0 ? static_cast<std::size_t>(info.st_size) : 0;
}

bool FileChunks::ReadMore(std::string& bytes, std::string& error)
{
    char buffer[65536];
    // Only a read interrupted by a signal (EINTR) goes round again, and the termination request is
    // looked at before each try.
    while (fd >= 0 && !TerminationRequested())
    {
        const ssize_t count = read(fd, buffer, sizeof buffer);
        if (count > 0)
        {
            // A file of 100000 bytes typically comes as 65536, then 34464, and the next call
            // returns false.
            bytes.append(buffer, static_cast<size_t>(count));
            return true;
        }
        if (count == 0)
            return false;
        if (errno != EINTR)
        {
            error = std::strerror(errno);
            return false;
        }
    }
    return false;
}

bool ReadWholeFile(const std::string& path, std::string& bytes, std::string& error)
{
    FileChunks file;
    bytes.clear();
    if (!file.Open(path, error))
        return false;
    // Room for the whole file at once: growing by doubling would cost up to three times its size.
    bytes.reserve(file.Size());
    while (file.ReadMore(bytes, error))
        ;
    // `error` must come in empty: nothing here clears it, and the result rests on it.
    return error.empty();
}

#pragma once

#include <string>

/// A regular file read a piece at a time, so that reading it never holds all of it. Opened
/// non-blocking: a FIFO in the file's place cannot stall the reader.
class FileChunks
{
public:
    FileChunks() = default;
    ~FileChunks();
    FileChunks(const FileChunks&) = delete;
    FileChunks& operator=(const FileChunks&) = delete;

    /// False when there is no such file, when something other than a regular file stands
    /// there, or when it cannot be opened: `error` then says why a regular file that is there
    /// could not be opened (its permissions) and stays empty otherwise.
    bool Open(const std::string& path, std::string& error);
    /// Reads the regular file open as `file`, which it closes when it goes.
    void Adopt(int file);
    /// The file's size when it was opened.
    std::size_t Size() const { return size; }
    /// Appends the next piece to `bytes`; false at the end of the file, on a read error (`error`
    /// says which) and on a termination signal (see CatchTerminationSignals).
    bool ReadMore(std::string& bytes, std::string& error);

private:
    int fd = -1;
    std::size_t size = 0;
};

/// Reads the regular file at `path` whole into `bytes`. False when the file cannot be opened
/// (see FileChunks::Open) or reading fails; `error` says why a regular file that is there could
/// not be read and stays empty otherwise. A termination signal ends a long read early.
bool ReadWholeFile(const std::string& path, std::string& bytes, std::string& error);

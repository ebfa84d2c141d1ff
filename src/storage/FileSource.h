#pragma once

#include "platform/WholeFile.h"
#include "storage/DataFile.h"

#include <string>

/// A data file read from the disk a piece at a time (see FileChunks), for a DataFileReader.
class FileSource : public DataFileSource
{
public:
    /// False as FileChunks::Open says.
    bool Open(const std::string& path, std::string& error);
    /// Reads the regular file open as `file`, and closes it when it goes.
    void Adopt(int file) { this->file.Adopt(file); }
    bool ReadMore(std::string& bytes) override;
    /// Why reading stopped before the end of the file, when a read failed.
    const std::string& Error() const { return error; }

private:
    FileChunks file;
    std::string error;
};

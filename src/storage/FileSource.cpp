/*
 * Hands opening and reading to FileChunks.
 */
#include "storage/FileSource.h"

bool FileSource::Open(const std::string& path, std::string& openError)
{
    return file.Open(path, openError);
}

bool FileSource::ReadMore(std::string& bytes)
{
    // A read failure stays for Error(); Open's goes to its caller.
    return file.ReadMore(bytes, error);
}

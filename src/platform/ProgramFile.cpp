#include "platform/ProgramFile.h"

#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <link.h>
#include <unistd.h>

namespace
{
/// An address inside the first loadable segment of the executable: the dynamic loader lists the
/// executable first, however it was started, and code in a library the program loaded asks too.
int FirstSegment(dl_phdr_info* info, size_t, void* found)
{
    for (ElfW(Half) i = 0; i < info->dlpi_phnum; ++i)
        if (info->dlpi_phdr[i].p_type == PT_LOAD)
        {
            *static_cast<std::uintptr_t*>(found) = info->dlpi_addr + info->dlpi_phdr[i].p_vaddr;
            break;
        }
    return 1;
}
} // namespace

std::string ProgramFile()
{
    std::uintptr_t here = 0;
    dl_iterate_phdr(FirstSegment, &here);
    std::ifstream maps("/proc/self/maps");
    std::string line;
    while (here != 0 && std::getline(maps, line))
    {
        std::uintptr_t start = 0;
        std::uintptr_t end = 0;
        if (std::sscanf(line.c_str(), "%" SCNxPTR "-%" SCNxPTR, &start, &end) != 2 ||
            here < start || here >= end)
            continue;
        const std::string::size_type path = line.find('/');
        if (path != std::string::npos)
            return line.substr(path);
        break;
    }
    char buffer[4096];
    const ssize_t length = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    if (length <= 0)
        return std::string();
    return std::string(buffer, static_cast<size_t>(length));
}

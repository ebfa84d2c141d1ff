#include "app/ProgramModule.h"

#include "app/ProgramEntry.h"
#include "app/ProgramInfo.h"
#include "platform/ProgramFile.h"

#include <cstdio>
#include <dlfcn.h>
#include <string>
#include <unistd.h>

namespace
{
/// Where the library stands: beside the program's file, or at the place an install gives it
/// relative to that file's folder. Only those two: a library found anywhere else (the loader's
/// own search path) might be another build's.
std::string ModulePath()
{
    const std::string program = ProgramFile();
    const std::string::size_type slash = program.rfind('/');
    if (slash == std::string::npos)
        return std::string();
    const std::string folder = program.substr(0, slash + 1);
    const std::string beside = folder + programModuleName;
    if (access(beside.c_str(), F_OK) == 0)
        return beside;
    return folder + installedProgramModule;
}

/// Binding the library and the toolkit under it to themselves first (RTLD_DEEPBIND) spares the
/// dynamic loader a pass over the command's own libraries for each of the toolkit's symbols,
/// some 20 M instructions, 7% of a start. But a library that stands in for the C library's
/// allocator (a preloaded one, a sanitizer) would then be passed by in the toolkit's calls while
/// GLib, loaded by the command, keeps it: memory from one allocator freed by the other. So only
/// while the allocator is the C library's own.
bool DeepBindingSafe()
{
    void* libc = dlopen("libc.so.6", RTLD_LAZY | RTLD_NOLOAD);
    const bool own = libc != nullptr && dlsym(RTLD_DEFAULT, "malloc") == dlsym(libc, "malloc");
    if (libc != nullptr)
        dlclose(libc);
    return own;
}
} // namespace

// The toolkit is loaded for all to see (RTLD_GLOBAL): GTK finds some of its types by the names
// of their functions, looked up in the program as a whole.
int RunProgram(int argc, char** argv, const CommandRequest* request)
{
    const std::string path = ModulePath();
    void* module = path.empty() ? nullptr
                                : dlopen(path.c_str(), RTLD_LAZY | RTLD_GLOBAL |
                                                           (DeepBindingSafe() ? RTLD_DEEPBIND : 0));
    if (module == nullptr)
    {
        std::fprintf(stderr,
                     "norvale: cannot load Norvale's own library %s, which belongs beside the "
                     "norvale program (%s)\n",
                     programModuleName, path.empty() ? "the program's path is unknown" : dlerror());
        return 1;
    }
    auto* entry =
        reinterpret_cast<decltype(&NorvaleProgramMain)>(dlsym(module, "NorvaleProgramMain"));
    if (entry == nullptr)
    {
        std::fprintf(stderr, "norvale: %s is not Norvale's own library (%s)\n", path.c_str(),
                     dlerror());
        return 1;
    }
    return entry(argc, argv, request);
}

/*
 * Opens a library at run time and looks up its functions by name, keeping the loader's message
 * when either fails.
 */
#include "display/shared_library.h"

#include <dlfcn.h>

SharedLibrary::SharedLibrary(const char* soname)
{
    handle_ = dlopen(soname, RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
    if (!handle_)
        error_ = dlerror();
}

void* SharedLibrary::symbol(const char* name)
{
    if (!handle_)
        return nullptr;
    void* found = dlsym(handle_, name);
    if (!found)
        error_ = dlerror();
    return found;
}

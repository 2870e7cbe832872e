#include "libraries.h"

#include <dlfcn.h>

namespace kodrin::gdi {

LoadedLibrary::LoadedLibrary(const char* soname)
    : m_soname(soname)
{
    // Never closed: faces, displays and PNG structures made through it may live until exit.
    m_handle = dlopen(soname, RTLD_NOW | RTLD_LOCAL);
    if (!m_handle) {
        const char* reason = dlerror();
        m_error = "cannot load " + m_soname + ": " + (reason ? reason : "not found");
    }
}

void* LoadedLibrary::Resolve(const char* name)
{
    if (!m_handle)
        return nullptr;
    void* address = dlsym(m_handle, name);
    if (!address && m_error.empty())
        m_error = m_soname + " has no " + name;
    return address;
}

} // namespace kodrin::gdi

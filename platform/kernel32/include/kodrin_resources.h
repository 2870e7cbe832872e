// A module's resources as kernel32 serves them.
//
// tools/rc compiles a script into a source that holds the module's table (kodrin_resource_format.h)
// as an ELF note, marked KODRIN_RESOURCE_NOTE; the source has no code. FindResource reads the notes
// of the module its handle names: through the program headers of the loaded image, or, for a
// module opened with LoadLibraryEx(LOAD_LIBRARY_AS_DATAFILE), from its file, which is never
// mapped or run.
#pragma once

#include "kodrin_resource_format.h"
#include "windef.h"

// The attributes of a table's note: its section, kept though nothing refers to it, and no
// sanitizer padding between the notes of a segment.
#if defined(__clang__)
#define KODRIN_RESOURCE_NOTE                                                                                 \
    __attribute__((section(KODRIN_RESOURCE_SECTION), used, aligned(4), no_sanitize("address")))
#else
#define KODRIN_RESOURCE_NOTE __attribute__((section(KODRIN_RESOURCE_SECTION), used, aligned(4)))
#endif

#ifdef __cplusplus
extern "C" {
#endif

// A table made at run time (a test's, a fuzzer's), served with the resources of the module that
// holds addressInModule until it is unregistered. The table is checked as a module's is; one that
// does not hold together is not registered. It is not copied: it must stay until unregistered, at
// a 4-byte aligned address.
void KodrinRegisterResources(const void* addressInModule, const void* table, DWORD size);
void KodrinUnregisterResources(const void* table);

#ifdef __cplusplus
}
#endif

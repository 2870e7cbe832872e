// The compiled resource table that tools/rc emits into a module and kernel32 serves.
//
// Each module links one generated source that defines its table and registers it when the module is
// loaded; FindResource looks the table up by the module's handle. The data of each resource is laid
// out exactly as in a Windows module (DLGTEMPLATE, string blocks of 16, DIBs, icon groups,
// VS_VERSIONINFO, raw bytes), 4-byte aligned.
#pragma once

#include "windef.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef struct KodrinResourceEntry {
    LPCSTR typeName;  // upper-case name, or null when the type is the integer typeId
    WORD typeId;
    LPCSTR name;      // upper-case name, or null when the name is the integer nameId
    WORD nameId;
    WORD language;    // a LANGID such as 0x0409
    const BYTE* data;
    DWORD size;
} KodrinResourceEntry;

#define KODRIN_RESOURCE_TABLE_MAGIC 0x43535252u /* "RRSC" */

typedef struct KodrinResourceTable {
    DWORD magic;
    DWORD count;
    const KodrinResourceEntry* entries;
} KodrinResourceTable;

// Called by the generated source's constructor and destructor. The address identifies the module
// that holds the table (any address inside it; the table's own will do).
void KodrinRegisterResources(const void* addressInModule, const KodrinResourceTable* table);
void KodrinUnregisterResources(const KodrinResourceTable* table);

#ifdef __cplusplus
}
#endif

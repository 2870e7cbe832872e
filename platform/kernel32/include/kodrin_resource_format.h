/* The compiled resource table: the bytes tools/rc puts into a module and kernel32 reads.
 *
 * A module's table is an ELF note (owner "Kodrin", type KODRIN_RESOURCE_NOTE_TYPE) in a section of
 * its own, ".note.kodrin.resources". The linker gathers notes into PT_NOTE segments, which the
 * program headers locate both in the loaded image and in the file, so kernel32 reads the same bytes
 * whether the module is loaded or only opened as a data file, and nothing of the module runs to find
 * them. The table holds offsets, not pointers: it needs no relocation and reads the same wherever it
 * lies.
 *
 * Little-endian, every part 4-byte aligned, offsets counted from the start of the table:
 *   header    KodrinResourceTableHeader
 *   records   count KodrinResourceRecords
 *   names     NUL-terminated upper-case names of named types and resources
 *   data      each resource in its Windows binary layout (DLGTEMPLATE, string blocks of 16, DIBs,
 *             icon groups, VS_VERSIONINFO, raw bytes), each at a 4-byte aligned offset
 * A table is read only when every offset and length it holds stays inside its size.
 */
#pragma once

#include <stdint.h>

#define KODRIN_RESOURCE_TABLE_MAGIC 0x43535252u /* "RRSC" */
#define KODRIN_RESOURCE_TABLE_VERSION 1u
#define KODRIN_RESOURCE_NOTE_NAME "Kodrin"
#define KODRIN_RESOURCE_NOTE_TYPE 1u
#define KODRIN_RESOURCE_SECTION ".note.kodrin.resources"

typedef struct KodrinResourceTableHeader {
    uint32_t magic;
    uint32_t version;
    uint32_t count; /* of records */
    uint32_t size; /* of the whole table, this header included */
} KodrinResourceTableHeader;

typedef struct KodrinResourceRecord {
    uint32_t typeName; /* offset of the type's name, or 0 when typeId is the type */
    uint32_t name; /* offset of the resource's name, or 0 when nameId is the name */
    uint16_t typeId;
    uint16_t nameId;
    uint16_t language; /* a LANGID such as 0x0409 */
    uint16_t reserved; /* 0 */
    uint32_t dataOffset;
    uint32_t dataSize;
} KodrinResourceRecord;

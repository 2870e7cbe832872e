// Reading compiled resource tables (kodrin_resource_format.h) and the ELF notes that carry them.
// The bytes may come from a file nobody vouches for: every count, offset and length is checked
// against the bytes at hand before anything is read through it.
#pragma once

#include "kodrin_resource_format.h"
#include "windef.h"

#include <cstddef>
#include <cstdint>
#include <functional>

namespace kodrin {

// One resource of a checked table. Names point into the table and end within it.
struct ResourceEntry {
    const void* record = nullptr; // the record in the table: what an HRSRC holds
    const char* typeName = nullptr; // or null when typeId is the type
    WORD typeId = 0;
    const char* name = nullptr; // or null when nameId is the name
    WORD nameId = 0;
    WORD language = 0;
    const BYTE* data = nullptr;
    DWORD size = 0;
};

// Whether the bytes are a whole table of this format: the header's size is the bytes' own, the
// records fit, each name ends inside the table and each resource's data lies inside it.
bool IsResourceTable(const uint8_t* table, size_t size);

// Hands every entry of a table that IsResourceTable accepted to `visit`, in order, until it
// returns false.
void ForEachResourceEntry(const uint8_t* table, const std::function<bool(const ResourceEntry&)>& visit);

// The entry whose record is at `record`, when that is the start of one of the table's records.
bool ResourceEntryAt(const uint8_t* table, const void* record, ResourceEntry& entry);

// Walks the notes of a PT_NOTE segment (entries padded to `alignment`, 4 or 8) and hands each
// resource table among them to `found`, without checking the table. False when the notes do not
// hold together: a note that runs past the segment.
bool ForEachResourceNote(const uint8_t* notes, size_t size, size_t alignment,
    const std::function<void(const uint8_t* table, size_t size)>& found);

} // namespace kodrin

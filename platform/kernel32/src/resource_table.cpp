#include "resource_table.h"

#include <cstring>

namespace kodrin {

namespace {

KodrinResourceTableHeader HeaderOf(const uint8_t* table)
{
    KodrinResourceTableHeader header;
    memcpy(&header, table, sizeof header);
    return header;
}

KodrinResourceRecord RecordOf(const uint8_t* table, uint32_t index)
{
    KodrinResourceRecord record;
    memcpy(&record, table + sizeof(KodrinResourceTableHeader) + size_t(index) * sizeof record, sizeof record);
    return record;
}

// A name at offset: 0 for none, else inside the table past the records, ended by a NUL before the end.
bool NameFits(const uint8_t* table, size_t size, size_t namesStart, uint32_t offset)
{
    if (offset == 0)
        return true;
    if (offset < namesStart || offset >= size)
        return false;
    return memchr(table + offset, 0, size - offset) != nullptr;
}

ResourceEntry EntryOf(const uint8_t* table, uint32_t index)
{
    KodrinResourceRecord record = RecordOf(table, index);
    ResourceEntry entry;
    entry.record = table + sizeof(KodrinResourceTableHeader) + size_t(index) * sizeof record;
    entry.typeName = record.typeName ? reinterpret_cast<const char*>(table + record.typeName) : nullptr;
    entry.typeId = record.typeName ? 0 : record.typeId;
    entry.name = record.name ? reinterpret_cast<const char*>(table + record.name) : nullptr;
    entry.nameId = record.name ? 0 : record.nameId;
    entry.language = record.language;
    entry.data = table + record.dataOffset;
    entry.size = record.dataSize;
    return entry;
}

size_t Aligned(size_t n, size_t alignment)
{
    return (n + alignment - 1) / alignment * alignment;
}

} // namespace

bool IsResourceTable(const uint8_t* table, size_t size)
{
    if (!table || size < sizeof(KodrinResourceTableHeader) || reinterpret_cast<uintptr_t>(table) % 4 != 0)
        return false;
    KodrinResourceTableHeader header = HeaderOf(table);
    if (header.magic != KODRIN_RESOURCE_TABLE_MAGIC || header.version != KODRIN_RESOURCE_TABLE_VERSION
        || header.size != size)
        return false;
    // In 64 bits, with a count of at most 2^32, none of this can overflow.
    size_t namesStart = sizeof header + size_t(header.count) * sizeof(KodrinResourceRecord);
    if (namesStart > size)
        return false;
    for (uint32_t i = 0; i < header.count; ++i) {
        KodrinResourceRecord record = RecordOf(table, i);
        if (!NameFits(table, size, namesStart, record.typeName)
            || !NameFits(table, size, namesStart, record.name))
            return false;
        if (record.dataOffset % 4 != 0 || record.dataOffset > size
            || record.dataSize > size - record.dataOffset)
            return false;
    }
    return true;
}

void ForEachResourceEntry(const uint8_t* table, const std::function<bool(const ResourceEntry&)>& visit)
{
    uint32_t count = HeaderOf(table).count;
    for (uint32_t i = 0; i < count; ++i) {
        if (!visit(EntryOf(table, i)))
            return;
    }
}

bool ResourceEntryAt(const uint8_t* table, const void* record, ResourceEntry& entry)
{
    auto* at = static_cast<const uint8_t*>(record);
    const uint8_t* first = table + sizeof(KodrinResourceTableHeader);
    uint32_t count = HeaderOf(table).count;
    if (at < first || at >= first + size_t(count) * sizeof(KodrinResourceRecord))
        return false;
    size_t offset = static_cast<size_t>(at - first);
    if (offset % sizeof(KodrinResourceRecord) != 0)
        return false;
    entry = EntryOf(table, static_cast<uint32_t>(offset / sizeof(KodrinResourceRecord)));
    return true;
}

bool ForEachResourceNote(const uint8_t* notes, size_t size, size_t alignment,
    const std::function<void(const uint8_t* table, size_t size)>& found)
{
    static const char kOwner[] = KODRIN_RESOURCE_NOTE_NAME;
    alignment = alignment == 8 ? 8 : 4;
    size_t at = 0;
    while (size - at >= 12) {
        uint32_t header[3];
        memcpy(header, notes + at, sizeof header);
        uint32_t nameSize = header[0], descSize = header[1], type = header[2];
        if (nameSize == 0) {
            // Every note names its owner: a zero where the name's length would be is padding
            // between the sections that the segment gathers, a word at a time.
            at += 4;
            continue;
        }
        // The name follows the header; the description and the next note begin at the alignment.
        size_t nameAt = at + 12;
        if (nameSize > size - nameAt)
            return false;
        size_t descAt = Aligned(nameAt + nameSize, alignment);
        if (descAt > size || descSize > size - descAt)
            return false;
        size_t next = Aligned(descAt + descSize, alignment);
        if (type == KODRIN_RESOURCE_NOTE_TYPE && nameSize == sizeof kOwner
            && memcmp(notes + nameAt, kOwner, sizeof kOwner) == 0)
            found(notes + descAt, descSize);
        at = next > size ? size : next;
    }
    return true;
}

} // namespace kodrin

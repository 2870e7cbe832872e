// Writing the compiled resource table (kodrin_resource_format.h): the table itself, and the ELF note
// that carries it in a module. tools/rc writes modules' tables with it; programs that make a table
// at run time (tests, fuzzers) register theirs with KodrinRegisterResources.
#pragma once

#include "kodrin_resource_format.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace kodrin {

struct ResourceItem {
    std::string typeName; // upper case; empty when typeId is the type
    uint16_t typeId = 0;
    std::string name; // upper case; empty when nameId is the name
    uint16_t nameId = 0;
    uint16_t language = 0x0409;
    std::vector<uint8_t> data;
};

namespace resource_writer {

inline void Pad4(std::vector<uint8_t>& out)
{
    while (out.size() % 4)
        out.push_back(0);
}

inline void Put(std::vector<uint8_t>& out, size_t at, const void* what, size_t size)
{
    memcpy(out.data() + at, what, size);
}

inline uint32_t AppendName(std::vector<uint8_t>& out, const std::string& name)
{
    if (name.empty())
        return 0;
    auto at = static_cast<uint32_t>(out.size());
    out.insert(out.end(), name.begin(), name.end());
    out.push_back(0);
    Pad4(out);
    return at;
}

} // namespace resource_writer

// The table of these resources, in this order. Tables are small enough (a module's resources) that
// every offset fits in 32 bits; a larger one is the caller's mistake and comes back empty.
inline std::vector<uint8_t> ResourceTableBytes(const std::vector<ResourceItem>& items)
{
    using namespace resource_writer;
    std::vector<uint8_t> out(
        sizeof(KodrinResourceTableHeader) + items.size() * sizeof(KodrinResourceRecord), 0);
    std::vector<KodrinResourceRecord> records(items.size());
    for (size_t i = 0; i < items.size(); ++i) {
        records[i].typeName = AppendName(out, items[i].typeName);
        records[i].name = AppendName(out, items[i].name);
        records[i].typeId = items[i].typeName.empty() ? items[i].typeId : 0;
        records[i].nameId = items[i].name.empty() ? items[i].nameId : 0;
        records[i].language = items[i].language;
    }
    // The table ends with the last resource's last byte, so that nothing lies past a resource but
    // the next one's padding.
    for (size_t i = 0; i < items.size(); ++i) {
        Pad4(out);
        records[i].dataOffset = static_cast<uint32_t>(out.size());
        records[i].dataSize = static_cast<uint32_t>(items[i].data.size());
        out.insert(out.end(), items[i].data.begin(), items[i].data.end());
    }
    if (out.size() > UINT32_MAX)
        return {};
    KodrinResourceTableHeader header {KODRIN_RESOURCE_TABLE_MAGIC, KODRIN_RESOURCE_TABLE_VERSION,
        static_cast<uint32_t>(items.size()), static_cast<uint32_t>(out.size())};
    Put(out, 0, &header, sizeof header);
    for (size_t i = 0; i < records.size(); ++i)
        Put(out, sizeof header + i * sizeof(KodrinResourceRecord), &records[i], sizeof(KodrinResourceRecord));
    return out;
}

// The ELF note that carries a table: its header, the owner's name and the table, each padded to 4.
inline std::vector<uint8_t> ResourceNoteBytes(const std::vector<uint8_t>& table)
{
    using namespace resource_writer;
    const char owner[] = KODRIN_RESOURCE_NOTE_NAME;
    const uint32_t header[3] = {sizeof owner, static_cast<uint32_t>(table.size()), KODRIN_RESOURCE_NOTE_TYPE};
    const size_t tableAt = sizeof header + (sizeof owner + 3) / 4 * 4;
    std::vector<uint8_t> out(tableAt + (table.size() + 3) / 4 * 4, 0);
    Put(out, 0, header, sizeof header);
    Put(out, sizeof header, owner, sizeof owner);
    if (!table.empty())
        Put(out, tableAt, table.data(), table.size());
    return out;
}

} // namespace kodrin

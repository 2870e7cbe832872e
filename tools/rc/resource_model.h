// A compiled resource: its type, name, language and data in the Windows binary layout.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace rc {

// A resource type or name: an integer id or an upper-case name.
struct ResourceId {
    uint16_t id = 0;
    std::string name; // non-empty for a named id

    static ResourceId Number(uint16_t id) { return ResourceId {id, {}}; }
    static ResourceId Named(std::string name) { return ResourceId {0, std::move(name)}; }
    bool isNamed() const { return !name.empty(); }
    bool operator==(const ResourceId&) const = default;
    std::string describe() const { return isNamed() ? name : std::to_string(id); }
};

// The standard types of a Windows module.
enum ResourceType : uint16_t {
    kTypeBitmap = 2,
    kTypeIcon = 3,
    kTypeMenu = 4,
    kTypeDialog = 5,
    kTypeString = 6,
    kTypeAccelerator = 9,
    kTypeRcData = 10,
    kTypeMessageTable = 11,
    kTypeGroupIcon = 14,
    kTypeVersion = 16,
    kTypeHtml = 23,
    kTypeManifest = 24,
};

constexpr uint16_t kDefaultLanguage = 0x0409;

struct Resource {
    ResourceId type;
    ResourceId name;
    uint16_t language = kDefaultLanguage;
    std::vector<uint8_t> data;
};

} // namespace rc

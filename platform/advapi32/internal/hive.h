// The tree of one root key as it is held in memory: keys with their subkeys and values.
#pragma once

#include "windef.h"

#include <string>
#include <string_view>
#include <vector>

namespace kodrin::registry {

// Names are compared after folding: upper case for ASCII and for the letters of Windows-1252.
std::string FoldName(std::string_view name);

// The longest key name a component may have, as on Windows; callers enumerate into 256 characters.
constexpr size_t kMaxKeyNameLength = 255;
constexpr size_t kMaxValueNameLength = 16383;
// Windows' limit on nesting, which also bounds every recursion over a tree.
constexpr size_t kMaxKeyDepth = 512;

using KeyPath = std::vector<std::string>;

// Splits a "\" separated subkey path. Null and "" are the key itself; one trailing "\" is allowed.
// A leading "\" or an empty component is ERROR_BAD_PATHNAME, a component longer than
// kMaxKeyNameLength ERROR_INVALID_PARAMETER, a control character in a name ERROR_INVALID_NAME.
DWORD SplitKeyPath(const char* subKey, KeyPath& path);

struct Value {
    std::string name;
    DWORD type = 0;
    std::string data;
};

class Key {
public:
    explicit Key(std::string name);

    const std::string& name() const { return m_name; }
    const std::string& foldedName() const { return m_folded; }

    // Subkeys, kept in folded-name order, which is the order they enumerate in.
    const std::vector<Key>& subkeys() const { return m_subkeys; }
    const Key* FindSubkey(std::string_view name) const;
    Key* FindSubkey(std::string_view name);
    // The subkey of that name, made when missing; created says which.
    Key& SubkeyForWrite(std::string_view name, bool& created);
    bool RemoveSubkey(std::string_view name);

    // Values, in the order they were first set.
    const std::vector<Value>& values() const { return m_values; }
    const Value* FindValue(std::string_view name) const;
    // False when the value already held exactly this type and data.
    bool SetValue(std::string_view name, DWORD type, std::string data);
    bool RemoveValue(std::string_view name);

    // The key at path below this one, or null.
    const Key* Find(const KeyPath& path) const;
    Key* Find(const KeyPath& path);

private:
    std::string m_name;
    std::string m_folded;
    std::vector<Key> m_subkeys;
    std::vector<Value> m_values;
};

} // namespace kodrin::registry

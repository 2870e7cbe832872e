// The tree of one root key as it is held in memory: keys with their subkeys and values.
#pragma once

#include "windef.h"

#include <algorithm>
#include <cstdint>
#include <memory>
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

// A key and what is below it. Subkeys are kept sorted by folded name and values carry an index
// sorted the same way, so that every lookup is a binary search. A hive being read appends what
// it finds unsorted and sorts once at the end (FinishLoading), so that reading costs time in
// proportion to the text, whatever order the text lists things in.
class Key {
public:
    explicit Key(std::string name);
    Key(const Key& other);
    Key(Key&&) = default;
    Key& operator=(const Key&) = delete;
    Key& operator=(Key&&) = default;

    const std::string& name() const { return m_name; }
    const std::string& foldedName() const { return m_folded; }

    // Subkeys, in folded-name order, which is the order they enumerate in.
    size_t subkeyCount() const { return m_subkeys.size(); }
    const Key& subkey(size_t index) const { return *m_subkeys[index]; }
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

    // For a reader building the tree: a new subkey, whose name the caller knows to be new here, and
    // a value that may repeat an earlier one, both unsorted until FinishLoading. The subkey's
    // address stays valid while the tree lives.
    Key& AddLoadedSubkey(std::string name);
    void AddLoadedValue(Value value);
    // Room for more values to come; growing at least twofold, so that many small sections of one
    // key do not copy its values again at each.
    void ReserveLoadedValues(size_t more)
    {
        if (m_values.capacity() - m_values.size() < more)
            m_values.reserve(std::max(m_values.size() + more, m_values.capacity() * 2));
    }
    // Sorts every key below and including this one; of values named alike, the first keeps its
    // place and spelling and takes the last one's type and data.
    void FinishLoading();

private:
    size_t ValueSlot(std::string_view name) const; // in m_valueOrder, where name is or would go
    void MergeLoadedValues();

    std::string m_name;
    std::string m_folded;
    std::vector<std::unique_ptr<Key>> m_subkeys;
    std::vector<Value> m_values;
    std::vector<uint32_t> m_valueOrder; // indexes of m_values, by folded name
};

} // namespace kodrin::registry

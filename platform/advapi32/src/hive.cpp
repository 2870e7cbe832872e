#include "hive.h"

#include "winerror.h"

#include <algorithm>
#include <cstring>

namespace kodrin::registry {

namespace {

unsigned char FoldByte(unsigned char c)
{
    if (c >= 'a' && c <= 'z')
        return c - ('a' - 'A');
    // Windows-1252: à..þ but ÷ fold down by 0x20; š, œ, ž and ÿ sit apart from their capitals.
    if (c >= 0xE0 && c <= 0xFE && c != 0xF7)
        return c - 0x20;
    switch (c) {
    case 0x9A:
        return 0x8A;
    case 0x9C:
        return 0x8C;
    case 0x9E:
        return 0x8E;
    case 0xFF:
        return 0x9F;
    default:
        return c;
    }
}

bool SameName(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (FoldByte(static_cast<unsigned char>(a[i])) != FoldByte(static_cast<unsigned char>(b[i])))
            return false;
    }
    return true;
}

} // namespace

std::string FoldName(std::string_view name)
{
    std::string folded(name);
    for (char& c : folded)
        c = static_cast<char>(FoldByte(static_cast<unsigned char>(c)));
    return folded;
}

DWORD SplitKeyPath(const char* subKey, KeyPath& path)
{
    path.clear();
    if (!subKey || !*subKey)
        return ERROR_SUCCESS;
    std::string_view rest(subKey);
    if (rest.front() == '\\')
        return ERROR_BAD_PATHNAME;
    if (rest.back() == '\\')
        rest.remove_suffix(1);
    while (true) {
        size_t end = rest.find('\\');
        std::string_view part = rest.substr(0, end);
        if (part.empty())
            return ERROR_BAD_PATHNAME;
        if (part.size() > kMaxKeyNameLength)
            return ERROR_INVALID_PARAMETER;
        // A line break in a key name would break the hive's section lines.
        for (char c : part) {
            if (static_cast<unsigned char>(c) < 0x20)
                return ERROR_INVALID_NAME;
        }
        path.emplace_back(part);
        if (end == std::string_view::npos)
            break;
        rest.remove_prefix(end + 1);
    }
    return ERROR_SUCCESS;
}

Key::Key(std::string name)
    : m_name(std::move(name))
    , m_folded(FoldName(m_name))
{
}

const Key* Key::FindSubkey(std::string_view name) const
{
    std::string folded = FoldName(name);
    auto it = std::lower_bound(m_subkeys.begin(), m_subkeys.end(), folded,
        [](const Key& key, const std::string& f) { return key.m_folded < f; });
    if (it == m_subkeys.end() || it->m_folded != folded)
        return nullptr;
    return &*it;
}

Key* Key::FindSubkey(std::string_view name)
{
    return const_cast<Key*>(static_cast<const Key*>(this)->FindSubkey(name));
}

Key& Key::SubkeyForWrite(std::string_view name, bool& created)
{
    std::string folded = FoldName(name);
    auto it = std::lower_bound(m_subkeys.begin(), m_subkeys.end(), folded,
        [](const Key& key, const std::string& f) { return key.m_folded < f; });
    created = it == m_subkeys.end() || it->m_folded != folded;
    if (created)
        it = m_subkeys.insert(it, Key(std::string(name)));
    return *it;
}

bool Key::RemoveSubkey(std::string_view name)
{
    const Key* key = FindSubkey(name);
    if (!key)
        return false;
    m_subkeys.erase(m_subkeys.begin() + (key - m_subkeys.data()));
    return true;
}

const Value* Key::FindValue(std::string_view name) const
{
    for (const Value& value : m_values) {
        if (SameName(value.name, name))
            return &value;
    }
    return nullptr;
}

bool Key::SetValue(std::string_view name, DWORD type, std::string data)
{
    if (auto* existing = const_cast<Value*>(FindValue(name))) {
        if (existing->type == type && existing->data == data)
            return false;
        existing->type = type;
        existing->data = std::move(data);
        return true;
    }
    m_values.push_back(Value {std::string(name), type, std::move(data)});
    return true;
}

bool Key::RemoveValue(std::string_view name)
{
    const Value* value = FindValue(name);
    if (!value)
        return false;
    m_values.erase(m_values.begin() + (value - m_values.data()));
    return true;
}

const Key* Key::Find(const KeyPath& path) const
{
    const Key* key = this;
    for (const std::string& part : path) {
        key = key->FindSubkey(part);
        if (!key)
            return nullptr;
    }
    return key;
}

Key* Key::Find(const KeyPath& path)
{
    return const_cast<Key*>(static_cast<const Key*>(this)->Find(path));
}

} // namespace kodrin::registry

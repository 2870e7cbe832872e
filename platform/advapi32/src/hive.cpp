#include "hive.h"

#include "winerror.h"

#include <algorithm>
#include <cstring>

namespace kodrin::registry {

namespace {

constexpr unsigned char FoldByte(unsigned char c)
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

struct FoldTable {
    unsigned char folded[256];
    constexpr FoldTable()
        : folded()
    {
        for (int c = 0; c < 256; ++c)
            folded[c] = FoldByte(static_cast<unsigned char>(c));
    }
};
constexpr FoldTable kFold;

// The order of FoldName(a) against FoldName(b), without making either.
int CompareFolded(std::string_view a, std::string_view b)
{
    size_t common = a.size() < b.size() ? a.size() : b.size();
    for (size_t i = 0; i < common; ++i) {
        unsigned char x = kFold.folded[static_cast<unsigned char>(a[i])];
        unsigned char y = kFold.folded[static_cast<unsigned char>(b[i])];
        if (x != y)
            return x < y ? -1 : 1;
    }
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

// The first eight folded bytes of a name, packed so that the integers compare as the names do
// wherever they differ; names that share them are told apart by CompareFolded.
uint64_t FoldedPrefix(std::string_view name)
{
    uint64_t prefix = 0;
    for (size_t i = 0; i < 8; ++i) {
        unsigned char c = i < name.size() ? kFold.folded[static_cast<unsigned char>(name[i])] : 0;
        prefix = (prefix << 8) | c;
    }
    return prefix;
}

struct NameInOrder {
    uint64_t prefix;
    uint32_t index;
    bool sameAsBefore; // the name folds to the same as the one before it
};

// The values in folded-name order, alike names in the order given. A radix sort on the prefixes,
// then comparisons only within runs of equal prefixes: time in proportion to the count for the
// names hives hold, whatever order they come in, and the names are seldom touched.
std::vector<NameInOrder> SortedByFoldedName(const std::vector<Value>& values)
{
    std::vector<NameInOrder> sorted(values.size()), spare(values.size());
    for (size_t i = 0; i < values.size(); ++i)
        sorted[i] = {FoldedPrefix(values[i].name), static_cast<uint32_t>(i), false};
    for (int shift = 0; shift < 64; shift += 8) {
        size_t start[257] = {};
        for (const NameInOrder& n : sorted)
            ++start[((n.prefix >> shift) & 0xFF) + 1];
        if (start[((sorted[0].prefix >> shift) & 0xFF) + 1] == sorted.size())
            continue; // every name has the same byte here
        for (int b = 0; b < 256; ++b)
            start[b + 1] += start[b];
        for (const NameInOrder& n : sorted)
            spare[start[(n.prefix >> shift) & 0xFF]++] = n;
        sorted.swap(spare);
    }
    auto name = [&](const NameInOrder& n) -> const std::string& { return values[n.index].name; };
    for (size_t run = 0; run < sorted.size();) {
        size_t end = run + 1;
        while (end < sorted.size() && sorted[end].prefix == sorted[run].prefix)
            ++end;
        if (end - run > 1) {
            auto first = sorted.begin() + static_cast<ptrdiff_t>(run),
                 last = sorted.begin() + static_cast<ptrdiff_t>(end);
            std::stable_sort(first, last, [&](const NameInOrder& a, const NameInOrder& b) {
                return CompareFolded(name(a), name(b)) < 0;
            });
            for (size_t i = run + 1; i < end; ++i)
                sorted[i].sameAsBefore = CompareFolded(name(sorted[i - 1]), name(sorted[i])) == 0;
        }
        run = end;
    }
    return sorted;
}

bool FoldedBefore(const std::unique_ptr<Key>& key, const std::string& folded)
{
    return key->foldedName() < folded;
}

} // namespace

std::string FoldName(std::string_view name)
{
    std::string folded(name);
    for (char& c : folded)
        c = static_cast<char>(kFold.folded[static_cast<unsigned char>(c)]);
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

Key::Key(const Key& other)
    : m_name(other.m_name)
    , m_folded(other.m_folded)
    , m_values(other.m_values)
    , m_valueOrder(other.m_valueOrder)
{
    m_subkeys.reserve(other.m_subkeys.size());
    for (const std::unique_ptr<Key>& sub : other.m_subkeys)
        m_subkeys.push_back(std::make_unique<Key>(*sub));
}

const Key* Key::FindSubkey(std::string_view name) const
{
    std::string folded = FoldName(name);
    auto it = std::lower_bound(m_subkeys.begin(), m_subkeys.end(), folded, FoldedBefore);
    if (it == m_subkeys.end() || (*it)->m_folded != folded)
        return nullptr;
    return it->get();
}

Key* Key::FindSubkey(std::string_view name)
{
    return const_cast<Key*>(static_cast<const Key*>(this)->FindSubkey(name));
}

Key& Key::SubkeyForWrite(std::string_view name, bool& created)
{
    std::string folded = FoldName(name);
    auto it = std::lower_bound(m_subkeys.begin(), m_subkeys.end(), folded, FoldedBefore);
    created = it == m_subkeys.end() || (*it)->m_folded != folded;
    if (created)
        it = m_subkeys.insert(it, std::make_unique<Key>(std::string(name)));
    return **it;
}

bool Key::RemoveSubkey(std::string_view name)
{
    std::string folded = FoldName(name);
    auto it = std::lower_bound(m_subkeys.begin(), m_subkeys.end(), folded, FoldedBefore);
    if (it == m_subkeys.end() || (*it)->m_folded != folded)
        return false;
    m_subkeys.erase(it);
    return true;
}

size_t Key::ValueSlot(std::string_view name) const
{
    auto it = std::lower_bound(m_valueOrder.begin(), m_valueOrder.end(), name,
        [this](uint32_t index, std::string_view n) { return CompareFolded(m_values[index].name, n) < 0; });
    return static_cast<size_t>(it - m_valueOrder.begin());
}

const Value* Key::FindValue(std::string_view name) const
{
    size_t slot = ValueSlot(name);
    if (slot == m_valueOrder.size() || CompareFolded(m_values[m_valueOrder[slot]].name, name) != 0)
        return nullptr;
    return &m_values[m_valueOrder[slot]];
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
    size_t slot = ValueSlot(name);
    m_values.push_back(Value {std::string(name), type, std::move(data)});
    m_valueOrder.insert(
        m_valueOrder.begin() + static_cast<ptrdiff_t>(slot), static_cast<uint32_t>(m_values.size() - 1));
    return true;
}

bool Key::RemoveValue(std::string_view name)
{
    size_t slot = ValueSlot(name);
    if (slot == m_valueOrder.size() || CompareFolded(m_values[m_valueOrder[slot]].name, name) != 0)
        return false;
    uint32_t removed = m_valueOrder[slot];
    m_values.erase(m_values.begin() + removed);
    m_valueOrder.erase(m_valueOrder.begin() + static_cast<ptrdiff_t>(slot));
    for (uint32_t& index : m_valueOrder) {
        if (index > removed)
            --index;
    }
    return true;
}

Key& Key::AddLoadedSubkey(std::string name)
{
    m_subkeys.push_back(std::make_unique<Key>(std::move(name)));
    return *m_subkeys.back();
}

void Key::AddLoadedValue(Value value)
{
    m_values.push_back(std::move(value));
}

void Key::FinishLoading()
{
    for (const std::unique_ptr<Key>& sub : m_subkeys)
        sub->FinishLoading();
    auto byName = [](const std::unique_ptr<Key>& a, const std::unique_ptr<Key>& b) {
        return a->m_folded < b->m_folded;
    };
    if (!std::is_sorted(m_subkeys.begin(), m_subkeys.end(), byName))
        std::sort(m_subkeys.begin(), m_subkeys.end(), byName);
    MergeLoadedValues();
}

void Key::MergeLoadedValues()
{
    m_valueOrder.clear();
    if (m_values.empty())
        return;
    std::vector<NameInOrder> sorted = SortedByFoldedName(m_values);
    // Of values named alike, the first listed leads its run and takes the last one's data.
    std::vector<bool> repeated;
    for (size_t i = 1; i < sorted.size(); ++i) {
        if (!sorted[i].sameAsBefore)
            continue;
        if (repeated.empty())
            repeated.resize(m_values.size());
        size_t lead = i - 1;
        while (sorted[lead].sameAsBefore)
            --lead;
        Value& first = m_values[sorted[lead].index];
        Value& later = m_values[sorted[i].index];
        first.type = later.type;
        first.data = std::move(later.data);
        repeated[sorted[i].index] = true;
    }
    m_valueOrder.reserve(sorted.size());
    for (const NameInOrder& n : sorted) {
        if (!n.sameAsBefore)
            m_valueOrder.push_back(n.index);
    }
    if (repeated.empty())
        return;

    // Drop the repeats, keeping the order of the others, and renumber the index to match.
    std::vector<uint32_t> renumbered(m_values.size());
    size_t kept = 0;
    for (size_t i = 0; i < m_values.size(); ++i) {
        if (repeated[i])
            continue;
        renumbered[i] = static_cast<uint32_t>(kept);
        if (kept != i)
            m_values[kept] = std::move(m_values[i]);
        ++kept;
    }
    m_values.resize(kept);
    for (uint32_t& index : m_valueOrder)
        index = renumbered[index];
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

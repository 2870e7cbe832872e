#include "resource_differences.h"

#include <algorithm>
#include <array>
#include <stdexcept>

namespace kodrin::peer {

namespace {

uint16_t U16(const std::vector<uint8_t>& b, size_t at)
{
    if (at + 2 > b.size())
        throw std::runtime_error("a resource cut short");
    return static_cast<uint16_t>(b[at] | (b[at + 1] << 8));
}

// Past a name-or-ordinal field of a dialog template.
size_t SkipSzOrOrd(const std::vector<uint8_t>& b, size_t at)
{
    uint16_t first = U16(b, at);
    if (first == 0xFFFF)
        return at + 4;
    while (U16(b, at) != 0)
        at += 2;
    return at + 2;
}

// A DIALOGEX's font charset: our rc writes DEFAULT_CHARSET (1) where the script names none, as
// the Windows compiler does; wrc writes 0. The dialog manager takes the face by name.
std::vector<uint8_t> DialogCharset(std::vector<uint8_t> b)
{
    if (b.size() < 26 || U16(b, 0) != 1 || U16(b, 2) != 0xFFFF)
        return b;
    uint32_t style = b[12] | (b[13] << 8) | (b[14] << 16) | (static_cast<uint32_t>(b[15]) << 24);
    if (!(style & 0x40)) // DS_SETFONT
        return b;
    size_t at = SkipSzOrOrd(b, 26);
    at = SkipSzOrOrd(b, at);
    while (U16(b, at) != 0) // the caption
        at += 2;
    at += 2;
    size_t charset = at + 5; // after the point size, the weight and the italic byte
    if (charset < b.size())
        b[charset] = 0;
    return b;
}

// An icon group's entries, which wrc writes in the order of the file's images and our rc largest
// first; LookupIconIdFromDirectory picks the best match whatever the order.
std::vector<uint8_t> IconGroupOrder(std::vector<uint8_t> b)
{
    if (b.size() < 6)
        return b;
    size_t count = U16(b, 4);
    constexpr size_t kEntry = 14;
    if (6 + count * kEntry > b.size())
        return b;
    std::vector<std::array<uint8_t, kEntry>> entries(count);
    for (size_t i = 0; i < count; ++i)
        std::copy_n(b.begin() + 6 + i * kEntry, kEntry, entries[i].begin());
    std::sort(entries.begin(), entries.end());
    for (size_t i = 0; i < count; ++i)
        std::copy(entries[i].begin(), entries[i].end(), b.begin() + 6 + i * kEntry);
    return b;
}

// A version resource as its tree: each node's key, its value's type and bytes (text without the
// padding after it), then its children. The node lengths and a block's type word, which differ
// by the padding wrc leaves after a block's last child, are what VerQueryValue does not read.
void VersionNode(const std::vector<uint8_t>& b, size_t at, size_t end, std::vector<uint8_t>& out, int depth)
{
    if (depth > 8)
        throw std::runtime_error("a version tree too deep");
    while (at + 6 <= end) {
        size_t length = U16(b, at), valueLength = U16(b, at + 2), type = U16(b, at + 4);
        if (length < 6 || at + length > end)
            break;
        size_t nodeEnd = at + length;
        size_t p = at + 6;
        while (p + 2 <= nodeEnd && U16(b, p) != 0) {
            out.push_back(b[p]);
            p += 2;
        }
        p = (p + 2 + 3) & ~size_t(3);
        size_t valueBytes = type == 1 ? valueLength * 2 : valueLength;
        bool leaf = valueLength > 0;
        out.push_back('=');
        if (leaf) {
            out.push_back(static_cast<uint8_t>(type));
            for (size_t k = p; k < p + valueBytes && k < nodeEnd; ++k)
                out.push_back(b[k]);
            p = (p + valueBytes + 3) & ~size_t(3);
        }
        out.push_back('{');
        if (p < nodeEnd)
            VersionNode(b, p, nodeEnd, out, depth + 1);
        out.push_back('}');
        at = (nodeEnd + 3) & ~size_t(3);
    }
}

std::vector<uint8_t> VersionTree(std::vector<uint8_t> b)
{
    std::vector<uint8_t> out;
    VersionNode(b, 0, b.size(), out, 0);
    return out;
}

} // namespace

const std::vector<ResourceDifference>& AllowedResourceDifferences()
{
    static const std::vector<ResourceDifference> list = {
        {"#5", DialogCharset,
            "a DIALOGEX font's charset: ours DEFAULT_CHARSET as the Windows compiler writes, wrc's 0"},
        {"#14", IconGroupOrder,
            "an icon group's entry order: the system picks the best image whatever the order"},
        {"#16", VersionTree,
            "a version block's padding after its last child and a block's type word: "
            "VerQueryValue reads neither"},
    };
    return list;
}

} // namespace kodrin::peer

#include "msft_peer_reader.h"

#include <cstdio>
#include <cstring>
#include <map>
#include <stdexcept>

namespace kodrin::peer {

namespace {

std::string Hex(uint32_t v)
{
    char b[16];
    snprintf(b, sizeof b, "0x%x", v);
    return b;
}

class Reader {
public:
    explicit Reader(const std::vector<uint8_t>& b)
        : m_b(b)
    {
    }

    std::vector<std::string> Run()
    {
        if (I32(0) != 0x5446534D)
            throw std::runtime_error("not an MSFT library");
        int32_t varFlags = I32(0x14);
        m_types = I32(0x20);
        size_t dir = 0x54 + ((varFlags & 0x100) ? 4 : 0) + 4 * static_cast<size_t>(m_types);
        for (int s = 0; s < 15; ++s) {
            m_segOffset[s] = I32(dir + 16 * s);
            m_segLength[s] = I32(dir + 16 * s + 4);
        }
        for (int i = 0; i < m_types; ++i)
            m_typeNames[i * 0x64] = Name(I32(TypeAt(i) + 13 * 4));
        Out("library " + Name(I32(0x38)) + " guid " + Guid(I32(0x08)) + " lcid " + Hex(I32(0x0C))
            + " syskind " + std::to_string(varFlags & 0xF) + " version " + Hex(I32(0x18)) + " flags "
            + Hex(I32(0x1C)) + " help " + String(I32(0x24)) + " helpfile " + String(I32(0x3C)));
        Imports();
        for (int i = 0; i < m_types; ++i)
            Type(i);
        Names();
        return m_lines;
    }

private:
    int32_t I32(size_t at) const
    {
        if (at + 4 > m_b.size())
            throw std::runtime_error("a field past the end at " + Hex(static_cast<uint32_t>(at)));
        int32_t v;
        memcpy(&v, m_b.data() + at, 4);
        return v;
    }
    int16_t I16(size_t at) const { return static_cast<int16_t>(I32(at) & 0xFFFF); }
    size_t Seg(int s, int32_t offset) const
    {
        if (m_segOffset[s] < 0 || offset < 0 || offset >= m_segLength[s])
            throw std::runtime_error("offset " + Hex(offset) + " outside segment " + std::to_string(s));
        return static_cast<size_t>(m_segOffset[s]) + offset;
    }
    size_t TypeAt(int i) const { return Seg(0, i * 0x64); }
    void Out(std::string line) { m_lines.push_back(std::move(line)); }

    std::string Name(int32_t offset) const
    {
        if (offset == -1)
            return "-";
        size_t at = Seg(7, offset);
        size_t length = I32(at + 8) & 0xFF;
        if (at + 12 + length > m_b.size())
            throw std::runtime_error("a name past the end");
        return std::string(reinterpret_cast<const char*>(m_b.data()) + at + 12, length);
    }
    std::string String(int32_t offset) const
    {
        if (offset == -1)
            return "-";
        size_t at = Seg(8, offset);
        size_t length = static_cast<uint16_t>(I16(at));
        if (at + 2 + length > m_b.size())
            throw std::runtime_error("a string past the end");
        return "\"" + std::string(reinterpret_cast<const char*>(m_b.data()) + at + 2, length) + "\"";
    }
    std::string Guid(int32_t offset) const
    {
        if (offset == -1)
            return "-";
        size_t at = Seg(5, offset);
        char b[40];
        snprintf(b, sizeof b, "%08x-%04x-%04x-", static_cast<uint32_t>(I32(at)), I32(at + 4) & 0xFFFF,
            (I32(at + 4) >> 16) & 0xFFFF);
        std::string s = b;
        for (int k = 8; k < 16; ++k) {
            snprintf(b, sizeof b, "%02x", m_b[at + k]);
            s += b;
        }
        return s;
    }
    std::string Href(int32_t href) const
    {
        if (href & 1) {
            size_t at = Seg(1, href & ~3);
            std::string what = (I32(at) & 0x10000) ? Guid(I32(at + 8)) : "#" + std::to_string(I32(at + 8));
            return "import " + ImportFile(I32(at + 4)) + " " + what;
        }
        auto it = m_typeNames.find(href);
        return it == m_typeNames.end() ? "bad href " + Hex(href) : it->second;
    }
    std::string ImportFile(int32_t offset) const
    {
        size_t at = Seg(2, offset);
        size_t length = static_cast<uint16_t>(I16(at + 12)) >> 2;
        return std::string(reinterpret_cast<const char*>(m_b.data()) + at + 14, length);
    }
    std::string TypeOf(int32_t encoded, int depth = 0) const
    {
        if (depth > 16)
            throw std::runtime_error("a type that nests too deep");
        if (encoded < 0)
            return "vt" + std::to_string(encoded & 0xFFF);
        size_t at = Seg(9, encoded);
        int vt = I32(at) & 0xFFFF;
        int32_t target = I32(at + 4);
        switch (vt) {
        case 26:
            return TypeOf(target, depth + 1) + "*";
        case 27:
            return "SAFEARRAY(" + TypeOf(target, depth + 1) + ")";
        case 29:
            return Href(target);
        case 28: {
            size_t a = Seg(10, target);
            std::string s = TypeOf(I32(a), depth + 1);
            for (int d = 0; d < I16(a + 4); ++d)
                s += "[" + std::to_string(I32(a + 8 + 8 * d)) + "@" + std::to_string(I32(a + 12 + 8 * d))
                    + "]";
            return s;
        }
        default:
            return "typedesc vt" + std::to_string(vt);
        }
    }
    std::string Value(int32_t stored) const
    {
        if (stored < 0)
            return "vt" + std::to_string((stored >> 26) & 0x1F) + " " + std::to_string(stored & 0x03FFFFFF);
        size_t at = Seg(11, stored);
        int vt = I16(at) & 0xFFFF;
        if (vt == 8 || vt == 30 || vt == 31) {
            int32_t length = I32(at + 2);
            return "vt" + std::to_string(vt) + " \""
                + std::string(reinterpret_cast<const char*>(m_b.data()) + at + 6, length) + "\"";
        }
        return "vt" + std::to_string(vt) + " " + std::to_string(I32(at + 2));
    }

    void Imports()
    {
        for (int32_t at = 0; m_segOffset[2] >= 0 && at < m_segLength[2];) {
            size_t p = Seg(2, at);
            size_t length = static_cast<uint16_t>(I16(p + 12)) >> 2;
            Out("importfile " + ImportFile(at) + " guid " + Guid(I32(p)) + " lcid " + Hex(I32(p + 4))
                + " version " + Hex(I32(p + 8)));
            at += static_cast<int32_t>((14 + length + 3) & ~size_t(3));
        }
    }

    void Type(int i)
    {
        size_t at = TypeAt(i);
        int kind = I32(at) & 0xF;
        std::string name = m_typeNames[i * 0x64];
        int32_t cElement = I32(at + 24);
        int funcs = cElement & 0xFFFF, vars = (cElement >> 16) & 0xFFFF;
        int impls = I16(at + 76);
        int vft = I16(at + 78);
        Out("type " + name + " kind " + std::to_string(kind) + " guid " + Guid(I32(at + 44)) + " flags "
            + Hex(I32(at + 48)) + " version " + Hex(I32(at + 56)) + " help " + String(I32(at + 60))
            + " context " + Hex(I32(at + 68)) + " funcs " + std::to_string(funcs) + " vars "
            + std::to_string(vars) + " impls " + std::to_string(impls) + " size "
            + std::to_string(I32(at + 80)) + " align " + std::to_string((I32(at) >> 11) & 0x1F));
        bool pureDispatch = kind == 4 && !(I32(at + 48) & 0x40);
        Out("vtable " + name + (pureDispatch ? " dispatch " : " ") + std::to_string(vft));
        int32_t dt1 = I32(at + 84);
        if (kind == 5) {
            for (int k = 0; k < impls && dt1 != -1; ++k) {
                size_t r = Seg(3, dt1);
                Out("impl " + name + "#" + std::to_string(k) + " " + Href(I32(r)) + " flags "
                    + Hex(I32(r + 4)));
                dt1 = I32(r + 12);
            }
        } else if ((kind == 3 || kind == 4) && dt1 != -1) {
            Out("base " + name + " " + Href(dt1));
        } else if (kind == 6) {
            Out("alias " + name + " " + TypeOf(dt1));
        }
        if (funcs + vars)
            Members(name, I32(at + 4), funcs, vars);
    }

    void Members(const std::string& type, int32_t block, int funcs, int vars)
    {
        int total = funcs + vars;
        size_t records = static_cast<size_t>(block) + 4;
        size_t arrays = records + I32(block);
        for (int j = 0; j < total; ++j) {
            uint32_t memid = static_cast<uint32_t>(I32(arrays + 4 * j));
            std::string name = Name(I32(arrays + 4 * total + 4 * j));
            size_t r = records + I32(arrays + 8 * total + 4 * j);
            int size = I32(r) & 0xFFFF;
            std::string key = type + "." + name + "#" + std::to_string(j);
            if (j < funcs) {
                int32_t fkccic = I32(r + 16);
                int params = I16(r + 20);
                int optional = I16(r + 22);
                bool defaults = fkccic & 0x1000;
                int optionalFields = (size - 24 - params * 12 - (defaults ? params * 4 : 0)) / 4;
                std::string help = optionalFields > 1 ? String(I32(r + 28)) : "-";
                Out("func " + key + " memid " + Hex(memid) + " kind " + std::to_string(fkccic & 7)
                    + " invoke " + std::to_string((fkccic >> 3) & 0xF) + " callconv "
                    + std::to_string((fkccic >> 8) & 0xF) + " flags " + Hex(I32(r + 8)) + " result "
                    + TypeOf(I32(r + 4)) + " params " + std::to_string(params) + " optional "
                    + std::to_string(optional) + " help " + help);
                Out("vtoffset " + key + ((fkccic & 7) == 4 ? " dispatch " : " ")
                    + std::to_string(I16(r + 12)));
                Out("descsize " + key + " " + std::to_string(I16(r + 14)));
                size_t p = r + size - 12 * static_cast<size_t>(params);
                for (int k = 0; k < params; ++k) {
                    int32_t pname = I32(p + 12 * k + 4);
                    Out("param " + key + "." + std::to_string(k) + " " + (pname == -1 ? "-" : Name(pname))
                        + " " + TypeOf(I32(p + 12 * k)) + " flags " + Hex(I32(p + 12 * k + 8)));
                }
            } else {
                int varKind = I16(r + 12);
                std::string help = size >= 28 ? String(I32(r + 24)) : "-";
                Out("var " + key + " memid " + Hex(memid) + " kind " + std::to_string(varKind) + " flags "
                    + Hex(I32(r + 8)) + " type " + TypeOf(I32(r + 4)) + " help " + help + " "
                    + (varKind == 2 ? "value " + Value(I32(r + 16))
                                    : "offset " + std::to_string(I32(r + 16))));
            }
        }
    }

    void Names()
    {
        std::map<int32_t, int> bucketOf;
        for (int b = 0; b < 128 && m_segOffset[6] >= 0; ++b) {
            int guard = 0;
            for (int32_t at = I32(Seg(6, 4 * b)); at != -1; at = I32(Seg(7, at) + 4)) {
                if (++guard > 100000)
                    throw std::runtime_error("a name hash chain that loops");
                bucketOf[at] = b;
            }
        }
        for (int32_t at = 0; m_segOffset[7] >= 0 && at < m_segLength[7];) {
            size_t p = Seg(7, at);
            int32_t word = I32(p + 8);
            size_t length = word & 0xFF;
            auto it = bucketOf.find(at);
            Out("name " + Name(at) + " hash " + Hex((word >> 16) & 0xFFFF) + " bucket "
                + (it == bucketOf.end() ? std::string("none") : std::to_string(it->second)));
            at += static_cast<int32_t>((12 + length + 3) & ~size_t(3));
        }
    }

    const std::vector<uint8_t>& m_b;
    int32_t m_types = 0;
    int32_t m_segOffset[15] {};
    int32_t m_segLength[15] {};
    std::map<int32_t, std::string> m_typeNames;
    std::vector<std::string> m_lines;
};

} // namespace

std::vector<std::string> DescribeMsft(const std::vector<uint8_t>& bytes)
{
    return Reader(bytes).Run();
}

} // namespace kodrin::peer

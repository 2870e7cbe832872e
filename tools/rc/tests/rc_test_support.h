// Helpers for the compiler's tests: scripts and files in memory, and expected bytes built by hand.
#pragma once

#include "compiler.h"
#include "diagnostics.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace rc::test {

class MemoryFiles : public FileSystem {
public:
    MemoryFiles& add(const std::string& path, const std::string& bytes)
    {
        m_files[path] = bytes;
        return *this;
    }
    std::optional<LoadedFile> read(const std::string& path) override
    {
        auto found = m_files.find(path);
        if (found == m_files.end())
            return std::nullopt;
        return LoadedFile {path, found->second};
    }

private:
    std::map<std::string, std::string> m_files;
};

// Little-endian bytes, written out field by field the way a test states a layout.
class Bytes {
public:
    Bytes& u8(uint8_t v)
    {
        data.push_back(v);
        return *this;
    }
    Bytes& u16(uint16_t v) { return u8(v & 0xFF).u8(v >> 8); }
    Bytes& u32(uint32_t v) { return u16(v & 0xFFFF).u16(v >> 16); }
    Bytes& text(std::u16string_view s) // with its NUL
    {
        for (char16_t c : s)
            u16(c);
        return u16(0);
    }
    Bytes& pad4()
    {
        while (data.size() % 4)
            u8(0);
        return *this;
    }
    Bytes& raw(const std::string& s)
    {
        data.insert(data.end(), s.begin(), s.end());
        return *this;
    }
    std::vector<uint8_t> data;
};

inline uint16_t ReadU16(const std::vector<uint8_t>& d, size_t at)
{
    return static_cast<uint16_t>(d.at(at) | d.at(at + 1) << 8);
}

inline uint32_t ReadU32(const std::vector<uint8_t>& d, size_t at)
{
    return ReadU16(d, at) | static_cast<uint32_t>(ReadU16(d, at + 2)) << 16;
}

// A parameter's name in test listings: its text on one line, shortened.
inline std::string Summary(const std::string& text)
{
    std::string out;
    for (char c : text) {
        if (out.size() >= 48)
            return out + "...";
        out.push_back(c == '\n' || c == '"' || c == '\\' ? ' ' : c);
    }
    return out;
}

// Compiles `script` as "test.rc" beside the other files.
inline CompileResult Compile(const std::string& script, MemoryFiles files = {}, CompileOptions options = {})
{
    files.add("test.rc", script);
    return CompileScript(files, "test.rc", options);
}

// The message of the error that compiling `script` gives, or "" when it compiles.
inline std::string ErrorOf(const std::string& script, MemoryFiles files = {})
{
    try {
        Compile(script, std::move(files));
    } catch (const CompileError& e) {
        return e.what();
    }
    return "";
}

inline const Resource* Find(const CompileResult& result, const ResourceId& type, const ResourceId& name,
    uint16_t language = kDefaultLanguage)
{
    for (const Resource& r : result.resources) {
        if (r.type == type && r.name == name && r.language == language)
            return &r;
    }
    return nullptr;
}

inline std::vector<uint8_t> DataOf(
    const CompileResult& result, uint16_t type, uint16_t name, uint16_t language = kDefaultLanguage)
{
    const Resource* r = Find(result, ResourceId::Number(type), ResourceId::Number(name), language);
    EXPECT_NE(r, nullptr) << "no resource of type " << type << " named " << name;
    return r ? r->data : std::vector<uint8_t> {};
}

} // namespace rc::test

#include "hive_text.h"

#include "winreg.h"

#include <algorithm>
#include <cstdio>
#include <unordered_map>

namespace kodrin::registry {

namespace {

constexpr std::string_view kHeader = "REGEDIT4";
// Hex lists are wrapped before this column, as regedit does.
constexpr size_t kHexLineWidth = 76;

const char kHexDigits[] = "0123456789abcdef";

void AppendHexByte(std::string& out, unsigned char byte)
{
    out += kHexDigits[byte >> 4];
    out += kHexDigits[byte & 0xF];
}

void AppendQuoted(std::string& out, std::string_view text)
{
    out += '"';
    for (char ch : text) {
        auto c = static_cast<unsigned char>(ch);
        if (c == '\\' || c == '"') {
            out += '\\';
            out += ch;
        } else if (c < 0x20 || c >= 0x7F) {
            // Kept as escapes so that the file stays plain ASCII whatever the code page.
            out += "\\x";
            AppendHexByte(out, c);
        } else {
            out += ch;
        }
    }
    out += '"';
}

bool IsCleanString(const Value& value)
{
    if (value.type != REG_SZ || value.data.empty() || value.data.back() != '\0')
        return false;
    return value.data.find('\0') == value.data.size() - 1;
}

void AppendHexList(std::string& out, size_t lineStart, std::string_view data)
{
    for (size_t i = 0; i < data.size(); ++i) {
        AppendHexByte(out, static_cast<unsigned char>(data[i]));
        if (i + 1 == data.size())
            break;
        out += ',';
        if (out.size() - lineStart >= kHexLineWidth) {
            out += "\\\n  ";
            lineStart = out.size() - 2;
        }
    }
}

void AppendValue(std::string& out, const Value& value)
{
    size_t lineStart = out.size();
    if (value.name.empty())
        out += '@';
    else
        AppendQuoted(out, value.name);
    out += '=';
    if (IsCleanString(value)) {
        AppendQuoted(out, std::string_view(value.data).substr(0, value.data.size() - 1));
    } else if (value.type == REG_DWORD && value.data.size() == 4) {
        DWORD n = 0;
        for (int i = 3; i >= 0; --i)
            n = (n << 8) | static_cast<unsigned char>(value.data[i]);
        char text[16];
        snprintf(text, sizeof text, "dword:%08x", n);
        out += text;
    } else {
        char prefix[24];
        if (value.type == REG_BINARY)
            snprintf(prefix, sizeof prefix, "hex:");
        else
            snprintf(prefix, sizeof prefix, "hex(%x):", value.type);
        out += prefix;
        AppendHexList(out, lineStart, value.data);
    }
    out += '\n';
}

void AppendKey(std::string& out, const std::string& path, const Key& key)
{
    out += '[';
    out += path;
    out += "]\n";
    for (const Value& value : key.values())
        AppendValue(out, value);
    out += '\n';
    for (size_t i = 0; i < key.subkeyCount(); ++i)
        AppendKey(out, path + '\\' + key.subkey(i).name(), key.subkey(i));
}

int HexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Reads the hive line by line; each method reports the first fault it finds.
class Parser {
public:
    Parser(std::string_view text, Key& root)
        : m_text(text)
        , m_root(root)
    {
    }

    bool Run(std::string& error)
    {
        bool ok = ParseAll();
        if (!ok)
            error = "line " + std::to_string(m_lineNumber) + ": " + m_error;
        return ok;
    }

private:
    bool Fail(std::string message)
    {
        m_error = std::move(message);
        return false;
    }

    bool NextLine(std::string_view& line)
    {
        if (m_pos >= m_text.size())
            return false;
        size_t end = m_text.find('\n', m_pos);
        ++m_lineNumber;
        if (end == std::string_view::npos) {
            // Every line the writer makes ends with a line feed: this file was cut short.
            m_pos = m_text.size();
            m_truncated = true;
            return false;
        }
        line = m_text.substr(m_pos, end - m_pos);
        m_pos = end + 1;
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        return true;
    }

    bool ParseAll()
    {
        std::string_view line;
        if (!NextLine(line) || line != kHeader)
            return m_truncated && m_text.substr(0, kHeader.size()) == kHeader
                ? Fail("the file ends inside a line")
                : Fail("the file does not begin with \"REGEDIT4\"");
        m_current = nullptr;
        while (NextLine(line)) {
            if (line.empty())
                continue;
            bool ok = line.front() == '['                      ? ParseSection(line)
                : (line.front() == '"' || line.front() == '@') ? ParseValue(line)
                                                               : Fail("expected a [key] line or a value");
            if (!ok)
                return false;
        }
        if (m_truncated)
            return Fail("the file ends inside a line");
        m_root.FinishLoading();
        return true;
    }

    bool ParseSection(std::string_view line)
    {
        if (line.back() != ']')
            return Fail("a key line must end with \"]\"");
        std::string_view path = line.substr(1, line.size() - 2);
        std::string_view rootName = path.substr(0, path.find('\\'));
        if (FoldName(rootName) != m_root.foldedName())
            return Fail("the key is not under " + m_root.name());
        std::string rest(path.substr(rootName.size()));
        KeyPath parts;
        if (!rest.empty()) {
            if (rest == "\\" || SplitKeyPath(rest.c_str() + 1, parts) != ERROR_SUCCESS || rest.back() == '\\')
                return Fail("the key name is not valid");
            if (parts.size() > kMaxKeyDepth)
                return Fail("the key is nested too deeply");
        }
        Key* key = &m_root;
        for (std::string& part : parts) {
            Key*& child = m_loaded[LoadedKey {key, FoldName(part)}];
            if (!child)
                child = &key->AddLoadedSubkey(std::move(part));
            key = child;
        }
        m_current = key;
        // Room for as many values as the section has lines, so that a key of a million values is
        // not copied over and over as it grows.
        size_t end = m_text.find("\n[", m_pos);
        end = end == std::string_view::npos ? m_text.size() : end;
        key->ReserveLoadedValues(
            static_cast<size_t>(std::count(m_text.begin() + m_pos, m_text.begin() + end, '\n')));
        return true;
    }

    // A quoted string from line[pos], which holds the opening quote; pos ends past the closing one.
    bool ParseQuoted(std::string_view line, size_t& pos, std::string& out)
    {
        ++pos;
        while (pos < line.size()) {
            auto c = static_cast<unsigned char>(line[pos]);
            if (c == '"') {
                ++pos;
                return true;
            }
            if (c < 0x20)
                return Fail("a control character inside a quoted string");
            if (c != '\\') {
                out += line[pos++];
                continue;
            }
            if (pos + 1 >= line.size())
                break;
            char next = line[pos + 1];
            if (next == '\\' || next == '"') {
                out += next;
                pos += 2;
            } else if (next == 'x' && pos + 3 < line.size() && HexDigit(line[pos + 2]) >= 0
                && HexDigit(line[pos + 3]) >= 0) {
                out += static_cast<char>(HexDigit(line[pos + 2]) * 16 + HexDigit(line[pos + 3]));
                pos += 4;
            } else {
                return Fail("an unknown escape in a quoted string");
            }
        }
        return Fail("a quoted string is not closed");
    }

    bool ParseValue(std::string_view line)
    {
        if (!m_current)
            return Fail("a value before the first [key] line");
        std::string name;
        size_t pos = 0;
        if (line.front() == '@') {
            pos = 1;
        } else if (!ParseQuoted(line, pos, name)) {
            return false;
        }
        if (pos >= line.size() || line[pos] != '=')
            return Fail("expected \"=\" after the value name");
        if (name.size() > kMaxValueNameLength)
            return Fail("the value name is too long");
        std::string_view data = line.substr(pos + 1);
        DWORD type;
        std::string bytes;
        if (!ParseData(data, type, bytes))
            return false;
        m_current->AddLoadedValue(Value {std::move(name), type, std::move(bytes)});
        return true;
    }

    bool ParseData(std::string_view data, DWORD& type, std::string& bytes)
    {
        if (!data.empty() && data.front() == '"') {
            size_t pos = 0;
            if (!ParseQuoted(data, pos, bytes))
                return false;
            if (pos != data.size())
                return Fail("text after the closing quote");
            bytes += '\0';
            type = REG_SZ;
            return true;
        }
        if (data.substr(0, 6) == "dword:")
            return ParseDword(data.substr(6), type, bytes);
        if (data.substr(0, 4) == "hex:") {
            type = REG_BINARY;
            return ParseHexList(data.substr(4), bytes);
        }
        if (data.substr(0, 4) == "hex(") {
            size_t close = data.find("):");
            if (close == std::string_view::npos || close == 4 || close > 12)
                return Fail("expected hex(type):");
            type = 0;
            for (char c : data.substr(4, close - 4)) {
                if (HexDigit(c) < 0)
                    return Fail("the value type is not hexadecimal");
                type = type * 16 + static_cast<DWORD>(HexDigit(c));
            }
            return ParseHexList(data.substr(close + 2), bytes);
        }
        return Fail("expected a quoted string, dword: or hex: data");
    }

    bool ParseDword(std::string_view digits, DWORD& type, std::string& bytes)
    {
        if (digits.size() != 8)
            return Fail("a dword needs eight hexadecimal digits");
        DWORD n = 0;
        for (char c : digits) {
            if (HexDigit(c) < 0)
                return Fail("a dword needs eight hexadecimal digits");
            n = n * 16 + static_cast<DWORD>(HexDigit(c));
        }
        for (int i = 0; i < 4; ++i)
            bytes += static_cast<char>((n >> (8 * i)) & 0xFF);
        type = REG_DWORD;
        return true;
    }

    // "aa,bb,cc"; a line ending in ",\" goes on in the next line after its leading blanks.
    bool ParseHexList(std::string_view list, std::string& bytes)
    {
        while (true) {
            size_t pos = 0;
            while (pos < list.size()) {
                if (pos + 2 > list.size() || HexDigit(list[pos]) < 0 || HexDigit(list[pos + 1]) < 0)
                    return Fail("expected two hexadecimal digits");
                bytes += static_cast<char>(HexDigit(list[pos]) * 16 + HexDigit(list[pos + 1]));
                pos += 2;
                if (pos == list.size())
                    return true;
                if (list[pos] != ',')
                    return Fail("expected \",\" between bytes");
                ++pos;
                if (pos == list.size())
                    return Fail("a byte list ends with \",\"");
                if (list.substr(pos) == "\\")
                    break;
            }
            if (pos == 0 && list.empty())
                return true;
            std::string_view next;
            if (!NextLine(next))
                return Fail(m_truncated ? "the file ends inside a line" : "the file ends inside a value");
            size_t blanks = next.find_first_not_of(" \t");
            if (blanks == 0 || blanks == std::string_view::npos)
                return Fail("expected a continued byte list");
            list = next.substr(blanks);
        }
    }

    // The keys read so far, by parent and folded name: the tree is sorted only once it is whole.
    struct LoadedKey {
        const Key* parent;
        std::string folded;
        bool operator==(const LoadedKey&) const = default;
    };
    struct LoadedKeyHash {
        size_t operator()(const LoadedKey& key) const
        {
            return std::hash<std::string>()(key.folded) ^ (std::hash<const Key*>()(key.parent) * 31);
        }
    };

    std::string_view m_text;
    Key& m_root;
    Key* m_current = nullptr;
    std::unordered_map<LoadedKey, Key*, LoadedKeyHash> m_loaded;
    size_t m_pos = 0;
    int m_lineNumber = 0;
    bool m_truncated = false;
    std::string m_error;
};

} // namespace

std::string FormatHive(const Key& root)
{
    std::string out(kHeader);
    out += "\n\n";
    AppendKey(out, root.name(), root);
    return out;
}

bool ParseHive(std::string_view text, Key& root, std::string& error)
{
    return Parser(text, root).Run(error);
}

} // namespace kodrin::registry

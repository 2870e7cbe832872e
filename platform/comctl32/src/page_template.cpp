// Reading and copying page templates, with every read checked against the template's size.
#include "page_template.h"

#include <cstring>

namespace comctl32 {

namespace {

class Reader {
public:
    Reader(const BYTE* data, size_t limit)
        : m_data(data)
        , m_limit(limit)
    {
    }

    bool Skip(size_t n)
    {
        if (n > m_limit - m_pos)
            return false;
        m_pos += n;
        return true;
    }
    bool Word(WORD* v)
    {
        if (m_limit - m_pos < 2)
            return false;
        memcpy(v, m_data + m_pos, 2);
        m_pos += 2;
        return true;
    }
    bool Dword(DWORD* v)
    {
        if (m_limit - m_pos < 4)
            return false;
        memcpy(v, m_data + m_pos, 4);
        m_pos += 4;
        return true;
    }
    bool Short(short* v) { return Word(reinterpret_cast<WORD*>(v)); }
    // A NUL-terminated UTF-16 string, kept when `text` is given.
    bool String(std::u16string* text)
    {
        for (;;) {
            WORD c;
            if (!Word(&c))
                return false;
            if (c == 0)
                return true;
            if (text)
                text->push_back(static_cast<char16_t>(c));
        }
    }
    // 0x0000 for none, 0xFFFF and an ordinal, or a string.
    bool NameOrOrdinal()
    {
        WORD first;
        if (!Word(&first))
            return false;
        if (first == 0)
            return true;
        if (first == 0xFFFF)
            return Skip(2);
        m_pos -= 2;
        return String(nullptr);
    }
    bool AlignDword() { return Skip(((m_pos + 3) & ~static_cast<size_t>(3)) - m_pos); }
    size_t Position() const { return m_pos; }

private:
    const BYTE* m_data;
    size_t m_limit;
    size_t m_pos = 0;
};

std::string Narrow(const std::u16string& wide)
{
    if (wide.empty())
        return {};
    int n = WideCharToMultiByte(
        CP_ACP, 0, wide.data(), static_cast<int>(wide.size()), nullptr, 0, nullptr, nullptr);
    std::string text(static_cast<size_t>(n > 0 ? n : 0), '\0');
    if (n > 0)
        WideCharToMultiByte(
            CP_ACP, 0, wide.data(), static_cast<int>(wide.size()), text.data(), n, nullptr, nullptr);
    return text;
}

// Where the style sits: first in a DLGTEMPLATE, after the version, signature, help id and extended
// style in a DLGTEMPLATEEX.
size_t StyleOffset(bool extended)
{
    return extended ? 12 : 0;
}

} // namespace

bool ReadPageTemplate(const void* data, size_t limit, PageTemplate* out)
{
    if (!data || limit < sizeof(DLGTEMPLATE))
        return false;
    const BYTE* bytes = static_cast<const BYTE*>(data);
    Reader r(bytes, limit);
    WORD version = 0, signature = 0;
    memcpy(&version, bytes, 2);
    memcpy(&signature, bytes + 2, 2);
    PageTemplate t;
    t.data = bytes;
    t.extended = version == 1 && signature == 0xFFFF;
    WORD count = 0;
    short x, y;
    bool ok = r.Skip(StyleOffset(t.extended)) && r.Dword(&t.style);
    ok = ok && (t.extended ? r.Skip(0) : r.Skip(4)) && r.Word(&count) && r.Short(&x) && r.Short(&y)
        && r.Short(&t.cx) && r.Short(&t.cy);
    std::u16string caption;
    ok = ok && r.NameOrOrdinal() && r.NameOrOrdinal() && r.String(&caption);
    if (ok && (t.style & DS_SETFONT))
        ok = r.Skip(t.extended ? 6 : 2) && r.String(nullptr);
    for (WORD i = 0; ok && i < count; ++i) {
        WORD extra = 0;
        ok = r.AlignDword() && r.Skip(t.extended ? sizeof(DLGITEMTEMPLATEEX) : sizeof(DLGITEMTEMPLATE))
            && r.NameOrOrdinal() && r.NameOrOrdinal() && r.Word(&extra) && r.Skip(extra);
    }
    if (!ok)
        return false;
    t.size = r.Position();
    t.caption = Narrow(caption);
    *out = std::move(t);
    return true;
}

std::vector<BYTE> ChildTemplate(const PageTemplate& page)
{
    std::vector<BYTE> copy(page.data, page.data + page.size);
    DWORD style = page.style;
    style &= ~static_cast<DWORD>(WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX
        | WS_MAXIMIZEBOX | WS_VISIBLE | WS_DISABLED | DS_MODALFRAME | DS_CENTER | DS_CENTERMOUSE | DS_SYSMODAL
        | DS_ABSALIGN);
    style |= WS_CHILD | DS_CONTROL | DS_3DLOOK;
    memcpy(copy.data() + StyleOffset(page.extended), &style, sizeof style);
    return copy;
}

} // namespace comctl32

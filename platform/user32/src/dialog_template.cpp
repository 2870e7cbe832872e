#include "dialog_template.h"

#include <cstring>

namespace user32 {

namespace {

class Reader {
public:
    Reader(const BYTE* data, size_t size)
        : m_data(data)
        , m_size(size)
    {
    }

    bool Word(WORD* v)
    {
        if (m_pos + 2 > m_size)
            return false;
        memcpy(v, m_data + m_pos, 2);
        m_pos += 2;
        return true;
    }
    bool Dword(DWORD* v)
    {
        if (m_pos + 4 > m_size)
            return false;
        memcpy(v, m_data + m_pos, 4);
        m_pos += 4;
        return true;
    }
    bool Short(int* v)
    {
        WORD w;
        if (!Word(&w))
            return false;
        *v = static_cast<SHORT>(w);
        return true;
    }
    bool Byte(BYTE* v)
    {
        if (m_pos + 1 > m_size)
            return false;
        *v = m_data[m_pos++];
        return true;
    }
    // A NUL-terminated UTF-16 string, converted to the ANSI code page.
    bool String(std::string* s)
    {
        std::u16string wide;
        for (;;) {
            WORD c;
            if (!Word(&c))
                return false;
            if (c == 0)
                break;
            wide.push_back(static_cast<char16_t>(c));
        }
        s->clear();
        if (wide.empty())
            return true;
        int n = WideCharToMultiByte(
            CP_ACP, 0, wide.data(), static_cast<int>(wide.size()), nullptr, 0, nullptr, nullptr);
        if (n <= 0)
            return false;
        s->resize(static_cast<size_t>(n));
        WideCharToMultiByte(
            CP_ACP, 0, wide.data(), static_cast<int>(wide.size()), s->data(), n, nullptr, nullptr);
        return true;
    }
    bool NameOrOrd(NameOrOrdinal* n)
    {
        WORD first;
        if (!Word(&first))
            return false;
        n->present = first != 0;
        if (first == 0)
            return true;
        if (first == 0xFFFF)
            return Word(&n->ordinal);
        m_pos -= 2;
        return String(&n->name);
    }
    bool AlignDword()
    {
        m_pos = (m_pos + 3) & ~static_cast<size_t>(3);
        return m_pos <= m_size;
    }
    bool Skip(size_t n)
    {
        if (n > m_size - m_pos)
            return false;
        m_pos += n;
        return true;
    }
    const BYTE* Here() const { return m_data + m_pos; }

private:
    const BYTE* m_data;
    size_t m_size;
    size_t m_pos = 0;
};

bool Fail(std::string* error, const char* why)
{
    if (error)
        *error = why;
    return false;
}

} // namespace

const char* ControlClassOfOrdinal(WORD ordinal)
{
    switch (ordinal) {
    case 0x0080:
        return "Button";
    case 0x0081:
        return "Edit";
    case 0x0082:
        return "Static";
    case 0x0083:
        return "ListBox";
    case 0x0084:
        return "ScrollBar";
    case 0x0085:
        return "ComboBox";
    }
    return nullptr;
}

bool ParseDialogTemplate(const void* data, size_t size, DialogTemplate* t, std::string* error)
{
    if (!data)
        return Fail(error, "no template");
    Reader r(static_cast<const BYTE*>(data), size);
    *t = DialogTemplate {};
    WORD version = 0, signature = 0;
    if (size >= 4) {
        memcpy(&version, data, 2);
        memcpy(&signature, static_cast<const BYTE*>(data) + 2, 2);
    }
    t->extended = version == 1 && signature == 0xFFFF;
    WORD count = 0;
    bool ok;
    if (t->extended) {
        WORD skip;
        ok = r.Word(&skip) && r.Word(&skip) && r.Dword(&t->helpId) && r.Dword(&t->exStyle)
            && r.Dword(&t->style) && r.Word(&count);
    } else {
        ok = r.Dword(&t->style) && r.Dword(&t->exStyle) && r.Word(&count);
    }
    ok = ok && r.Short(&t->x) && r.Short(&t->y) && r.Short(&t->cx) && r.Short(&t->cy);
    ok = ok && r.NameOrOrd(&t->menu) && r.NameOrOrd(&t->className) && r.NameOrOrd(&t->caption);
    if (!ok)
        return Fail(error, "the dialog template ends inside its header");
    if (t->style & DS_SETFONT) {
        ok = r.Word(&t->pointSize);
        if (ok && t->extended)
            ok = r.Word(&t->weight) && r.Byte(&t->italic) && r.Byte(&t->charset);
        ok = ok && r.String(&t->face);
        if (!ok)
            return Fail(error, "the dialog template ends inside its font");
    }
    t->items.reserve(count);
    for (WORD i = 0; i < count; ++i) {
        DialogItem item;
        if (!r.AlignDword())
            return Fail(error, "the dialog template ends before all of its controls");
        if (t->extended) {
            ok = r.Dword(&item.helpId) && r.Dword(&item.exStyle) && r.Dword(&item.style) && r.Short(&item.x)
                && r.Short(&item.y) && r.Short(&item.cx) && r.Short(&item.cy) && r.Dword(&item.id);
        } else {
            WORD id = 0;
            ok = r.Dword(&item.style) && r.Dword(&item.exStyle) && r.Short(&item.x) && r.Short(&item.y)
                && r.Short(&item.cx) && r.Short(&item.cy) && r.Word(&id);
            item.id = id;
        }
        ok = ok && r.NameOrOrd(&item.className) && r.NameOrOrd(&item.title);
        WORD extra = 0;
        const BYTE* extraAt = r.Here();
        ok = ok && r.Word(&extra) && r.Skip(extra);
        if (!ok)
            return Fail(error, "the dialog template ends inside a control");
        if (!item.className.present)
            return Fail(error, "a control of the dialog template has no class");
        item.creationData = extra ? extraAt : nullptr;
        t->items.push_back(std::move(item));
    }
    return true;
}

} // namespace user32

#include "dialog_template.h"

#include <cstring>

namespace comdlg32 {

namespace {

template <class T> void Append(std::vector<WORD>& words, const T& value)
{
    static_assert(sizeof(T) % sizeof(WORD) == 0);
    size_t at = words.size();
    words.resize(at + sizeof(T) / sizeof(WORD));
    memcpy(words.data() + at, &value, sizeof(T));
}

} // namespace

DialogTemplateBuilder::DialogTemplateBuilder(DWORD style, DWORD exStyle, short cx, short cy,
    const char16_t* caption, WORD pointSize, const char16_t* face)
{
    DLGTEMPLATE head = {style | DS_SETFONT, exStyle, 0, 0, 0, cx, cy};
    Append(m_words, head);
    m_words.push_back(0); // no menu
    m_words.push_back(0); // the dialog class
    String(caption);
    m_words.push_back(pointSize);
    String(face);
}

void DialogTemplateBuilder::Add(const char16_t* className, const char16_t* text, DWORD style, short x,
    short y, short cx, short cy, WORD id, DWORD exStyle)
{
    AlignDword();
    DLGITEMTEMPLATE item = {style | WS_CHILD | WS_VISIBLE, exStyle, x, y, cx, cy, id};
    Append(m_words, item);
    String(className);
    String(text);
    m_words.push_back(0); // no creation data
    DLGTEMPLATE head;
    memcpy(&head, m_words.data(), sizeof head);
    ++head.cdit;
    memcpy(m_words.data(), &head, sizeof head);
}

void DialogTemplateBuilder::String(const char16_t* text)
{
    do {
        m_words.push_back(static_cast<WORD>(*text));
    } while (*text++);
}

void DialogTemplateBuilder::AlignDword()
{
    if (m_words.size() % 2)
        m_words.push_back(0);
}

} // namespace comdlg32

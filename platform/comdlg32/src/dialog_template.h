// Dialog templates built in memory, laid out as a resource would hold them.
#pragma once

#include <winbase.h>
#include <wingdi.h>
#include <winuser.h>

#include <vector>

namespace comdlg32 {

class DialogTemplateBuilder {
public:
    DialogTemplateBuilder(DWORD style, DWORD exStyle, short cx, short cy, const char16_t* caption,
        WORD pointSize, const char16_t* face);

    // A control of a class given by name.
    void Add(const char16_t* className, const char16_t* text, DWORD style, short x, short y, short cx,
        short cy, WORD id, DWORD exStyle = 0);

    LPCDLGTEMPLATE Get() const { return reinterpret_cast<LPCDLGTEMPLATE>(m_words.data()); }

private:
    void String(const char16_t* text);
    void AlignDword();

    std::vector<WORD> m_words;
};

} // namespace comdlg32

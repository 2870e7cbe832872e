// Text between the ANSI code page of the A functions and the UTF-16 of OLE Automation.
#pragma once

#include "oleauto.h"
#include "winbase.h"

#include <string>
#include <string_view>

namespace kodrin {

inline std::string AnsiFromWide(const OLECHAR* text, int length = -1)
{
    if (!text || length == 0)
        return {};
    int bytes = WideCharToMultiByte(CP_ACP, 0, text, length, nullptr, 0, nullptr, nullptr);
    if (bytes <= 0)
        return {};
    std::string out(static_cast<size_t>(bytes), '\0');
    WideCharToMultiByte(CP_ACP, 0, text, length, out.data(), bytes, nullptr, nullptr);
    if (length < 0 && !out.empty())
        out.pop_back(); // the converted NUL
    return out;
}

inline std::u16string WideFromAnsi(std::string_view text)
{
    if (text.empty())
        return {};
    int units = MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::u16string out(static_cast<size_t>(units > 0 ? units : 0), u'\0');
    if (units > 0)
        MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), out.data(), units);
    return out;
}

inline BSTR BstrFromAnsi(std::string_view text)
{
    std::u16string wide = WideFromAnsi(text);
    return SysAllocStringLen(wide.data(), static_cast<UINT>(wide.size()));
}

} // namespace kodrin

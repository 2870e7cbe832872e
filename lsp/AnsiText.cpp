#include "AnsiText.h"

#include <vector>

std::string Utf8FromWide(const WCHAR* wide, size_t length)
{
    if (length == 0)
        return std::string();
    int units = static_cast<int>(length);
    int size = WideCharToMultiByte(CP_UTF8, 0, wide, units, nullptr, 0, nullptr, nullptr);
    std::string utf8(static_cast<size_t>(size > 0 ? size : 0), '\0');
    if (size > 0)
        WideCharToMultiByte(CP_UTF8, 0, wide, units, utf8.data(), size, nullptr, nullptr);
    return utf8;
}

std::string Utf8FromAnsi(std::string_view ansi)
{
    bool ascii = true;
    for (unsigned char c : ansi)
        ascii = ascii && c < 0x80;
    if (ascii)
        return std::string(ansi);
    int bytes = static_cast<int>(ansi.size());
    int units = MultiByteToWideChar(CP_ACP, 0, ansi.data(), bytes, nullptr, 0);
    std::vector<WCHAR> wide(static_cast<size_t>(units > 0 ? units : 0));
    if (units > 0)
        MultiByteToWideChar(CP_ACP, 0, ansi.data(), bytes, wide.data(), units);
    return Utf8FromWide(wide.data(), wide.size());
}

// Text of the script's code page, turned into the UTF-16 that resources hold.
#pragma once

#include <string>
#include <string_view>

namespace rc {

constexpr int kCodePageWindows1252 = 1252;
constexpr int kCodePageUtf8 = 65001;

bool IsSupportedCodePage(int codePage);

// Every byte of Windows-1252 maps to one UTF-16 unit; the five bytes the code page leaves undefined
// map to the control character of the same value. Invalid UTF-8 becomes U+FFFD.
std::u16string ToUtf16(std::string_view bytes, int codePage);

} // namespace rc

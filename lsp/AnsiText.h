// The add-in's texts (templates, keywords) are bytes of the ANSI code page (Windows-1252 or UTF-8,
// as the locale says); the protocol's are UTF-8. Conversions go through kernel32, as the add-in's
// own do.
#pragma once

#include <windows.h>

#include <string>
#include <string_view>

std::string Utf8FromAnsi(std::string_view ansi);
std::string Utf8FromWide(const WCHAR* wide, size_t length);

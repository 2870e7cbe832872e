// The clipboard as the editor uses it: text, lines joined by CR LF, as CF_TEXT.
#pragma once

#include <windows.h>

#include <string>
#include <string_view>

// Puts the text on the clipboard for `owner`; false when the clipboard would not take it.
bool PutTextOnClipboard(HWND owner, std::string_view text);
// The clipboard's text, up to its first NUL; false when it holds none.
bool TextFromClipboard(HWND owner, std::string& text);

// The primary selection, as X programs share it: the text last selected with the mouse, which a
// middle click pastes. Windows has no such thing; the names are ours. Text is ANSI (CP_ACP), as on
// the clipboard. On a display without selections (headless) it is kept in this process.
#pragma once

#include <string>
#include <string_view>

namespace kodrin {

void SetPrimarySelection(std::string_view text);
// False when nothing is selected anywhere, or its owner does not answer.
bool GetPrimarySelection(std::string& text);

} // namespace kodrin

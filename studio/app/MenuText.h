// Text that a menu or a control shows as it is.
#pragma once

#include <string>

// Doubles every "&", so that a name or description holding one shows it and takes no mnemonic.
std::string EscapeMnemonics(const std::string& text);

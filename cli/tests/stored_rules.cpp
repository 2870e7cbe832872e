#include "stored_rules.h"

#include "winreg.h"

#include <gtest/gtest.h>

#include <cstring>

void StoreRulesWithout(const KeywordEntry (&table)[KEYWORD_COUNT], KeywordRow row)
{
    KeywordEntry stored[KEYWORD_COUNT];
    memcpy(stored, table, sizeof(stored));
    stored[row].enabled = FALSE;
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, "Software\\Velmora\\Kodrin", 0, nullptr,
                  REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr, &key, nullptr),
        ERROR_SUCCESS);
    ASSERT_EQ(
        RegSetValueExA(key, "Colors", 0, REG_BINARY, reinterpret_cast<const BYTE*>(stored), sizeof(stored)),
        ERROR_SUCCESS);
    RegCloseKey(key);
}

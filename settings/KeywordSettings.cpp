#include "KeywordSettings.h"

#include "SettingsKey.h"
#include "outline/KeywordTable.h"

#include <cstring>

void ReadStoredKeywordTable(HKEY key)
{
    BYTE colors[sizeof(g_keywordTable)];
    DWORD size = sizeof(colors);
    if (RegQueryValueEx(key, KODRIN_VALUE_COLORS, nullptr, nullptr, colors, &size) == ERROR_SUCCESS)
        memcpy(g_keywordTable, colors, size);
}

void LoadKeywordTable()
{
    HKEY key = nullptr;
    if (RegOpenKeyEx(HKEY_CURRENT_USER, KODRIN_SETTINGS_KEY, 0, KEY_READ, &key) != ERROR_SUCCESS)
        return;
    ReadStoredKeywordTable(key);
    RegCloseKey(key);
}

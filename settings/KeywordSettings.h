// The stored keyword table, for a reader that needs the rules and not the templates: kodrin-outline,
// which has no window or string classes.
#pragma once

#include <windows.h>

// Copies the stored "Colors" image over the start of g_keywordTable, as many bytes as it has; a
// missing value, or one longer than the table, changes nothing.
void ReadStoredKeywordTable(HKEY key);

// Opens the settings key for reading, as LoadSettings does, and reads the table; a missing key
// changes nothing and is not made.
void LoadKeywordTable();

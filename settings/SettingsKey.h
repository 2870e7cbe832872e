// Where the add-in's settings live: one key of the current user and its values.
#pragma once

// HKEY_CURRENT_USER
#define KODRIN_SETTINGS_KEY "Software\\Velmora\\Kodrin"
#define KODRIN_VALUE_COLORS "Colors"
#define KODRIN_VALUE_COMMENT "Comment"
#define KODRIN_VALUE_REVISION "Revision"
#define KODRIN_VALUE_WINDOWPOS "WindowPos"

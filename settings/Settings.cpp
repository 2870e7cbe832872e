#include "stdafx.h"

#include "Settings.h"

#include "KeywordSettings.h"

#include "outline/KeywordTable.h"

#include <vector>

CString CommentTemplate;
CString RevisionTemplate;

CString DefaultCommentTemplate()
{
    return CString('/', 77)
        + "\r\n"
          "// Function name\r\n"
          "\r\n";
}

CString DefaultRevisionTemplate()
{
    return "/" + CString('*', 36)
        + "\r\n"
          " * REVISION LOG ENTRY\r\n"
          " * Company:\r\n"
          " * Revision By:\r\n"
          " * Revised on: ***date***, ***time***\r\n"
          " * Comments: \r\n"
          "\r\n"
          " "
        + CString('*', 36) + "/\r\n";
}

namespace {

// A text value as stored: it ends at its first NUL, or after its bytes when it holds none.
bool QueryText(HKEY key, const char* name, CString& text)
{
    DWORD size = 0;
    if (RegQueryValueEx(key, name, nullptr, nullptr, nullptr, &size) != ERROR_SUCCESS)
        return false;
    std::vector<BYTE> data(size + 1, 0);
    if (RegQueryValueEx(key, name, nullptr, nullptr, data.data(), &size) != ERROR_SUCCESS)
        return false;
    size_t length = 0;
    while (length < size && data[length] != 0)
        ++length;
    text = CString(reinterpret_cast<const char*>(data.data()), static_cast<int>(length));
    return true;
}

} // namespace

void LoadSettings()
{
    CommentTemplate = DefaultCommentTemplate();
    RevisionTemplate = DefaultRevisionTemplate();

    // Reading needs no more than reading: a hive or folder the user may not write still holds the
    // user's settings. A missing key is not made; the defaults stand.
    HKEY key = nullptr;
    if (RegOpenKeyEx(HKEY_CURRENT_USER, KODRIN_SETTINGS_KEY, 0, KEY_READ, &key) != ERROR_SUCCESS)
        return;

    // The stored table image replaces as many bytes of the table as it has; a longer value is
    // refused by the query and changes nothing.
    ReadStoredKeywordTable(key);

    QueryText(key, KODRIN_VALUE_COMMENT, CommentTemplate);
    QueryText(key, KODRIN_VALUE_REVISION, RevisionTemplate);
    RegCloseKey(key);
}

RECT LoadWindowPos()
{
    RECT rect = {0, 0, 0, 0};
    HKEY key = nullptr;
    if (RegOpenKeyEx(HKEY_CURRENT_USER, KODRIN_SETTINGS_KEY, 0, KEY_READ, &key) != ERROR_SUCCESS)
        return rect;
    BYTE data[sizeof(RECT)] = {};
    DWORD size = sizeof(data);
    if (RegQueryValueEx(key, KODRIN_VALUE_WINDOWPOS, nullptr, nullptr, data, &size) == ERROR_SUCCESS)
        memcpy(&rect, data, size);
    RegCloseKey(key);
    return rect;
}

void SaveWindowPos(RECT rect)
{
    HKEY key = nullptr;
    DWORD disposition = 0;
    if (RegCreateKeyEx(HKEY_CURRENT_USER, KODRIN_SETTINGS_KEY, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_WRITE,
            nullptr, &key, &disposition)
        != ERROR_SUCCESS)
        return;
    RegSetValueEx(
        key, KODRIN_VALUE_WINDOWPOS, 0, REG_BINARY, reinterpret_cast<const BYTE*>(&rect), sizeof(rect));
    RegCloseKey(key);
}

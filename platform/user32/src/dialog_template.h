// Dialog templates read from their binary layout, DLGTEMPLATE or DLGTEMPLATEEX, with every read
// checked against the size of the data.
#pragma once

#include <winbase.h>
#include <wingdi.h>
#include <winuser.h>

#include <string>
#include <vector>

namespace user32 {

// A name or an ordinal, as templates give menus, classes and titles.
struct NameOrOrdinal {
    std::string name;
    WORD ordinal = 0; // non-zero when the template gives a number
    bool present = false;
};

struct DialogItem {
    DWORD helpId = 0;
    DWORD style = 0;
    DWORD exStyle = 0;
    int x = 0, y = 0, cx = 0, cy = 0;
    DWORD id = 0;
    NameOrOrdinal className;
    NameOrOrdinal title;
    const BYTE* creationData = nullptr; // points at its size WORD, as the control receives it
};

struct DialogTemplate {
    bool extended = false;
    DWORD helpId = 0;
    DWORD style = 0;
    DWORD exStyle = 0;
    int x = 0, y = 0, cx = 0, cy = 0;
    NameOrOrdinal menu;
    NameOrOrdinal className;
    NameOrOrdinal caption;
    WORD pointSize = 0;
    WORD weight = FW_DONTCARE;
    BYTE italic = 0;
    BYTE charset = DEFAULT_CHARSET;
    std::string face;
    std::vector<DialogItem> items;
};

// False with a reason when the data is not a whole template.
bool ParseDialogTemplate(const void* data, size_t size, DialogTemplate* out, std::string* error);

// The class name of a predefined control ordinal (0x0080 "Button" ... 0x0085 "ComboBox"), or null.
const char* ControlClassOfOrdinal(WORD ordinal);

} // namespace user32

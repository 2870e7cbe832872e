// The dialog templates of property pages: what the sheet reads from them before it makes a page, and
// the copy it makes the page from.
#pragma once

#include <winbase.h>
#include <wingdi.h>
#include <winuser.h>

#include <string>
#include <vector>

namespace comctl32 {

struct PageTemplate {
    const BYTE* data = nullptr;
    size_t size = 0; // the whole template, its controls included
    bool extended = false;
    DWORD style = 0;
    short cx = 0; // dialog units
    short cy = 0;
    std::string caption;
};

// Reads the head of a DLGTEMPLATE or DLGTEMPLATEEX and measures the whole template; false when it
// runs past `limit` bytes.
bool ReadPageTemplate(const void* data, size_t limit, PageTemplate* out);

// The template as a page needs it: a hidden control child without caption, frame or system menu.
std::vector<BYTE> ChildTemplate(const PageTemplate& page);

} // namespace comctl32

#include "TextClipboard.h"

#include <cstring>

namespace {

// Opened for the length of one transfer, as every program must.
class OpenedClipboard {
public:
    explicit OpenedClipboard(HWND owner)
        : m_open(OpenClipboard(owner) != FALSE)
    {
    }
    ~OpenedClipboard()
    {
        if (m_open)
            CloseClipboard();
    }
    OpenedClipboard(const OpenedClipboard&) = delete;
    OpenedClipboard& operator=(const OpenedClipboard&) = delete;
    explicit operator bool() const { return m_open; }

private:
    bool m_open;
};

} // namespace

bool PutTextOnClipboard(HWND owner, std::string_view text)
{
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, text.size() + 1);
    if (!block)
        return false;
    if (char* bytes = static_cast<char*>(GlobalLock(block))) {
        memcpy(bytes, text.data(), text.size());
        bytes[text.size()] = 0;
        GlobalUnlock(block);
    }
    OpenedClipboard clipboard(owner);
    if (!clipboard || !EmptyClipboard() || !SetClipboardData(CF_TEXT, block)) {
        GlobalFree(block);
        return false;
    }
    return true;
}

bool TextFromClipboard(HWND owner, std::string& text)
{
    OpenedClipboard clipboard(owner);
    if (!clipboard)
        return false;
    HANDLE block = GetClipboardData(CF_TEXT);
    const char* bytes = block ? static_cast<const char*>(GlobalLock(block)) : nullptr;
    if (!bytes)
        return false;
    text.assign(bytes, strnlen(bytes, GlobalSize(block)));
    GlobalUnlock(block);
    return true;
}

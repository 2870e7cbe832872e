#include "OutlineText.h"

#include <cstring>

namespace {

const char* Last(const char* text, size_t length, char c)
{
    return static_cast<const char*>(memrchr(text, c, length));
}

const char* First(const char* text, size_t length, char c)
{
    return static_cast<const char*>(memchr(text, c, length));
}

} // namespace

bool FindIncludeName(const char* text, size_t length, size_t& start, size_t& nameLength)
{
    // Quotes win wherever they stand in the line.
    const char* firstQuote = First(text, length, '"');
    const char* open = firstQuote ? firstQuote : First(text, length, '<');
    const char* close = firstQuote ? Last(text, length, '"') : Last(text, length, '>');
    if (!open || !close || close - open <= 1)
        return false;
    start = static_cast<size_t>(open - text) + 1;
    nameLength = static_cast<size_t>(close - open) - 1;
    return true;
}

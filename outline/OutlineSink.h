// Where a build puts what it finds: every line the rules accept, as read, with its number and colour.
// The dialog keeps them in its lists; kodrin-outline writes them out as they come.
#pragma once

#include <windef.h>

#include <cstddef>

class COutlineSink {
public:
    virtual ~COutlineSink() = default;

    // An accepted line: its bytes without the line end, its 1-based number, the classifier's colour,
    // and whether it is an #include line (whose name goes to the include list).
    virtual void OnOutlineLine(const char* text, size_t length, int line, COLORREF color, bool isInclude) = 0;
    // The same with the keyword row whose rule accepted the line (-1 for an #include line), for a
    // holder that tells rows of one colour apart.
    virtual void OnOutlineRow(
        const char* text, size_t length, int line, COLORREF color, bool isInclude, int row)
    {
        OnOutlineLine(text, length, line, color, isInclude);
    }
};

// Where a build reads the file from: the next bytes, 0 at the end. Read errors are the source's to
// raise; they pass through the build.
class COutlineSource {
public:
    virtual ~COutlineSource() = default;

    virtual size_t Read(char* buffer, size_t size) = 0;
    // The file's length, for a small file to get a small buffer; UNKNOWN_LENGTH when the source
    // would have to ask for it.
    enum : unsigned long long { UNKNOWN_LENGTH = ~0ull };
    virtual unsigned long long LengthHint() = 0;
};

// A file read at given places, for parts of it read side by side: up to `size` bytes at `offset`,
// fewer only at the end. Read errors are the source's to raise.
class COutlinePartSource {
public:
    virtual ~COutlinePartSource() = default;

    virtual size_t ReadAt(char* buffer, size_t size, unsigned long long offset) = 0;
};

// The accepted lines of a file or of a part of one, kept to be printed later and in order: a part is
// outlined before the number of its first line is known, and side by side with other parts.
#pragma once

#include "outline/OutlineSink.h"

#include <cstdint>
#include <string>
#include <vector>

class CRecordedOutline : public COutlineSink {
public:
    void OnOutlineLine(const char* text, size_t length, int line, COLORREF color, bool isInclude) override;

    // Hands every line to sink, in the order they came, with lineBase added to its number.
    void Replay(COutlineSink& sink, int lineBase) const;
    // Forgets the lines. The memory stays for the next file or part, unless a long line took much.
    void Clear();

private:
    // Small, since a part's records wait in memory: the text's length, its line and colour. The texts
    // follow one another in m_text.
    struct Record {
        uint32_t length; // LONG_LINE: the length is in m_longLengths, in order
        int line;
        COLORREF color;
        bool isInclude;
    };
    enum : uint32_t { LONG_LINE = 0xFFFFFFFF };
    std::vector<size_t> m_longLengths;
    std::vector<Record> m_records;
    std::string m_text;
};

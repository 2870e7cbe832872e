// A line too long to hold (a file of one line of gigabytes, a device that never ends one): read in
// windows, it is kept as what the rules ask of it, in memory that does not grow with it. Where each
// pattern first occurs and the byte before it, the first byte and the first one that is not white
// space decide its colour and its counts; its first bytes are what an entry shows of it.
#pragma once

#include "LineScanner.h"

#include <memory>
#include <string>

class CLongLine {
public:
    explicit CLongLine(const CLineScanner& scanner);
    CLongLine(const CLongLine&) = delete;
    CLongLine& operator=(const CLongLine&) = delete;

    // Starts a line; its bytes come through Add, in order, without its line end.
    void Start(size_t keptText);
    void Add(const char* data, size_t size);
    unsigned long long Length() const { return m_length; }
    // The first bytes of the line, as many as Start asked for.
    const std::string& Text() const { return m_text; }

    // A short line that the classifier and the counters read exactly as they would read the whole
    // one, with its facts. It is never scanned: its other bytes are filler.
    void StandIn(std::string& line, LineFacts& facts) const;

private:
    void Scan(const char* window, size_t size, unsigned long long start);

    const CLineScanner& m_scanner;
    size_t m_overlap; // the longest pattern: a match may begin that far before a window's end
    std::unique_ptr<char[]> m_window;
    std::string m_text;
    size_t m_keptText = 0;
    unsigned long long m_length = 0;
    // The last m_overlap bytes of what came so far, at the front of the next window.
    size_t m_tailLength = 0;
    uint32_t m_found = 0;
    unsigned long long m_first[32];
    char m_before[32]; // the byte before each pattern's first occurrence (none at 0)
    char m_firstByte = 0;
    bool m_nonSpace = false;
    unsigned long long m_firstNonSpace = 0;
    char m_nonSpaceByte = 0;
};

// One pass over a source file: counts its lines, classifies each one and hands the accepted lines to
// a sink. Free of any window or file class, so the dialog and kodrin-outline run the same build.
#pragma once

#include "LineClassifier.h"
#include "OutlineSink.h"

#include <memory>

class COutlineBuild {
public:
    // Classifies against the table as it is now, for every file this build reads.
    explicit COutlineBuild(const KeywordEntry* table);

    // Reads the source to its end, line by line, then processes the empty line that the read at the
    // end of a file gives. Whatever the source raises leaves the counts of this file unfinished.
    void Run(COutlineSource& source, COutlineSink& sink);

    // The counts of the last Run.
    int Total() const { return m_total; }
    int ProgramLines() const { return m_total - m_blockCommentLines - m_lineCommentLines - m_blankLines; }

private:
    void Reset();
    void OnLine(const char* line, size_t length, const LineFacts& facts, COutlineSink& sink);
    void OnPlainLines(size_t count, size_t empty);
    void Count(const char* line, size_t length, const LineFacts& facts);

    CLineClassifier m_classifier;
    // Kept from file to file: as large as a small file needs or one block, grown only for a longer line.
    std::unique_ptr<char[]> m_buffer;
    size_t m_capacity = 0;
    int m_total = 0;
    int m_blockCommentLines = 0;
    int m_lineCommentLines = 0;
    int m_blankLines = 0;
    bool m_inBlock = false;
};

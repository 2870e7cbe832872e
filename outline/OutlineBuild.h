// One pass over a source file: counts its lines, classifies each one and hands the accepted lines to
// a sink. Free of any window or file class, so the dialog and kodrin-outline run the same build.
#pragma once

#include "LineClassifier.h"
#include "LongLine.h"
#include "OutlineSink.h"

#include <memory>
#include <string>

// The line counts of a file, or of a part of one.
struct COutlineCounts {
    int total = 0;
    int blockCommentLines = 0;
    int lineCommentLines = 0;
    int blankLines = 0;
    bool inBlock = false; // after the last line counted

    int ProgramLines() const { return total - blockCommentLines - lineCommentLines - blankLines; }
};

// What a part of a file gives when it is outlined on its own. Whether its first line lies inside a
// block comment is known only once the parts before it are done, so it is counted both ways.
struct COutlinePart {
    COutlineCounts counts[2]; // [0] starting outside a block comment, [1] inside one

    int Lines() const { return counts[0].total; }
    // Adds the part to the counts of the parts before it.
    void AddTo(COutlineCounts& sum) const;
};

// A line longer than any the outline takes, such as the one line of /dev/zero: the build of the file
// ends there. `line` counts from the start of the file, or of the part that was built.
struct COutlineLineTooLong {
    int line;
    unsigned long long longest;
};

class COutlineBuild {
public:
    // A line is a string of the rules' length type: no longer than this.
    static constexpr unsigned long long LONGEST_LINE = 0x7FFFFFFF;

    // Classifies against the table as it is now, for every file this build reads.
    explicit COutlineBuild(const KeywordEntry* table);
    // The same searching for the given texts of the rows' keywords (CLineClassifier).
    COutlineBuild(const KeywordEntry* table, const std::string* keywords);
    // Either, with a line longer than `longestLine` raising COutlineLineTooLong.
    COutlineBuild(const KeywordEntry* table, const std::string* keywords, unsigned long long longestLine);

    // Reads the source to its end, line by line, then processes the empty line that the read at the
    // end of a file gives. Whatever the source raises leaves the counts of this file unfinished. The
    // memory a line takes is bounded: a long one is read through in windows, every byte of it
    // counted and classified, and the sink gets its first MAX_OUTLINE_TEXT bytes.
    void Run(COutlineSource& source, COutlineSink& sink);

    // Outlines the lines that start at a byte in [begin, end) of the file: the parts of a file taken
    // in order give the lines of Run, each line once. The sink's line numbers count from the part's
    // first line. The part that ends the file (`last`) reads to the end and adds the empty line of
    // the end.
    void RunPart(COutlinePartSource& source, unsigned long long begin, unsigned long long end, bool last,
        COutlineSink& sink, COutlinePart& part);

    // Tests force the scanner's plain loop.
    void SetVectorized(bool enable) { m_classifier.Scanner().SetVectorized(enable); }

    // The counts of the last Run.
    int Total() const { return m_counts[0].total; }
    int ProgramLines() const { return m_counts[0].ProgramLines(); }

private:
    void Reset(int tracks);
    void MakeRoom(size_t held, bool more);
    void ReadPartLines(COutlinePartSource& source, unsigned long long begin, unsigned long long end,
        bool last, COutlineSink& sink);
    void ScanBuffer(size_t held, bool final, size_t& used, COutlineSink& sink);
    void AddEndLine(COutlineSink& sink);
    template <class Feed> size_t ReadLongLine(size_t held, Feed&& feed, bool& atEnd, COutlineSink& sink);
    void OnLine(const char* line, size_t length, const LineFacts& facts, COutlineSink& sink);
    void HandOver(const char* line, size_t length, const LineFacts& facts, const char* text,
        size_t textLength, COutlineSink& sink);
    void OnPlainLines(size_t count, size_t empty);
    void Count(const char* line, size_t length, const LineFacts& facts);

    CLineClassifier m_classifier;
    unsigned long long m_longestLine;
    std::unique_ptr<CLongLine> m_longLine; // made at the first long line
    // Kept from file to file: as large as a small file needs or one block.
    std::unique_ptr<char[]> m_buffer;
    size_t m_capacity = 0;
    // A whole file is counted from outside a block comment; a part both ways.
    COutlineCounts m_counts[2];
    int m_tracks = 1;
};

// Finds, in one pass over a text, where each of a small set of patterns first occurs on each line.
//
// The outline asks about twenty questions of every line ("does it contain 'class '?", "where is the
// first '('?", "is there a '//' before it?"). One substring search per question reads each line
// twenty times; this reads the text once. On processors with AVX2 (and the BMI bit instructions
// that come with it) it tests 64 positions a step against a fingerprint of every pattern's first
// four bytes (one table lookup per nibble, the technique known as Teddy) and compares text only
// where the fingerprint fits. Elsewhere a plain loop gives the same answers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <type_traits>
#include <vector>

// What one line holds: for each pattern found, the position of its first occurrence.
struct LineFacts {
    uint32_t found = 0; // bit i set: pattern i occurs; first[i] is then its position
    int first[32];

    int First(int pattern) const { return pattern >= 0 && ((found >> pattern) & 1) ? first[pattern] : -1; }
    bool Has(int pattern) const { return pattern >= 0 && ((found >> pattern) & 1); }
};

class CLineScanner {
public:
    enum { MAX_PATTERNS = 32 };
    enum { MAX_PAIRS = 8 }; // two-byte patterns matched exactly; more go through the fingerprint
    enum { NOT_FOUND = -1 };
    // Bytes after the text that ScanLines may read; they must be readable and hold zeros.
    enum { PADDING = 64 };

    // Adds a pattern (any bytes) and returns its index; the same text again gives the same index.
    // An empty pattern occurs at position 0 of every line; one holding a line feed occurs nowhere.
    // Returns NOT_FOUND when the set is full.
    int Add(const char* text, size_t length);
    int Add(const std::string& text) { return Add(text.data(), text.size()); }
    int PatternCount() const { return static_cast<int>(m_patterns.size()); }
    size_t LongestPattern() const
    {
        size_t longest = 0;
        for (const Pattern& pattern : m_patterns)
            longest = pattern.length > longest ? pattern.length : longest;
        return longest;
    }
    // The patterns that occur nowhere: those that hold a line feed.
    uint32_t NeverFound() const { return m_never; }

    // Scans one line (no line feed in it) with the plain loop; needs no padding.
    void ScanLine(const char* line, size_t length, LineFacts& facts) const;

    // Scans the lines of text[0, size): each line ends at a line feed; a CR before the line feed is
    // not part of the line. Calls onLine(line, length, facts) for every complete line and, when
    // `final`, for the bytes after the last line feed as a last line if there are any. Returns the
    // number of bytes consumed (up to and including the last line feed, or all when final).
    // text[size, size + PADDING) must be readable zeros.
    template <class OnLine>
    size_t ScanLines(const char* text, size_t size, bool final, OnLine&& onLine) const;

    // The same, except that lines in which no pattern occurs are only counted: each run of them is
    // reported as onPlainLines(count, emptyCount) before the next line that is handed over, and
    // before the scan returns. Most lines of a source file hold nothing the outline asks about.
    template <class OnLine, class OnPlainLines>
    size_t ScanLines(
        const char* text, size_t size, bool final, OnLine&& onLine, OnPlainLines&& onPlainLines) const;

    // Lines that start with one of the bytes of `leads` and hold no pattern outside `patterns` are
    // counted with the plain lines by the second ScanLines: the caller knows that such a line means
    // no more to it than one without any pattern.
    void SetQuietLines(uint32_t patterns, const char* leads);

    // Chooses the fast path when the processor has it; tests force the plain loop.
    void SetVectorized(bool enable) { m_vectorized = enable && VectorSupported(); }
    static bool VectorSupported();

private:
    struct Pattern {
        std::string text;
        size_t length = 0;
        uint32_t prefixMask = 0; // bits of the first min(16, length) bytes
        alignas(16) unsigned char prefix[16] = {};
    };
    struct Bucket {
        uint32_t patterns = 0; // indexes of the patterns fingerprinted in this bucket
    };

    // The vector path's tables, derived from the patterns. A classifier adds its patterns one by
    // one and is built once per file, so they are made at the first vector scan after a change
    // (a scanner shared between threads scans once before it is shared).
    struct VectorTables {
        Bucket buckets[8];
        alignas(16) unsigned char nibbles[8][16] = {}; // lo/hi nibble tables of bytes 0..3
        unsigned char singleBytes[MAX_PATTERNS] = {};
        int singleCount = 0;
        int singleIndex[MAX_PATTERNS] = {};
        unsigned char singleSlot[256] = {}; // byte -> its place in singleBytes
        // Two-byte patterns ("//", "/*", "*/") are found exactly from the masks of their bytes: as
        // fingerprints they would let through every '/' and '*' of a comment.
        uint32_t pairPatterns = 0;
        int pairCount = 0;
        int pairIndex[MAX_PAIRS] = {};
        unsigned char pairFirst[MAX_PAIRS] = {}; // places in pairBytes
        unsigned char pairSecond[MAX_PAIRS] = {};
        int pairByteCount = 0;
        unsigned char pairBytes[MAX_PAIRS] = {};
    };

    const VectorTables& Tables() const;
    void BuildTables(VectorTables& tables) const;
    // Lines without any pattern, not yet reported.
    struct PlainRun {
        size_t count = 0;
        size_t empty = 0;
    };
    using EmitLine = void (*)(void*, const char*, size_t, LineFacts&);
    using EmitPlainLines = void (*)(void*, size_t, size_t);

    template <class OnLine, class OnPlainLines>
    size_t ScanLinesPlain(
        const char* text, size_t size, bool final, OnLine& onLine, OnPlainLines* onPlainLines) const;
    size_t ScanLinesVector(const char* text, size_t size, bool final, EmitLine emit, EmitPlainLines emitPlain,
        void* context) const;
    // The same for a given number of single-byte patterns, pair bytes and pairs, so that the loops
    // over them unroll; -1 takes the numbers from the tables.
    template <int Singles, int PairBytes, int Pairs>
#if defined(__x86_64__)
    __attribute__((target("avx2,bmi,bmi2")))
#endif
    size_t
    ScanLinesVectorFor(const char* text, size_t size, bool final, EmitLine emit, EmitPlainLines emitPlain,
        void* context) const;
    bool IsPlain(uint32_t found, const char* line, size_t length) const
    {
        return found == 0
            || ((found & ~m_quiet) == 0 && length > 0 && m_quietLead[static_cast<unsigned char>(line[0])]);
    }
    bool MatchesAt(const unsigned char* at, int pattern) const;
    void DropCarriageReturnMatches(size_t length, LineFacts& facts) const;

    std::vector<Pattern> m_patterns;
    uint32_t m_empty = 0; // patterns of length 0
    uint32_t m_never = 0; // patterns that hold a line feed
    uint32_t m_withCR = 0; // patterns that hold a CR (a stripped CR may not end them)
    uint32_t m_single[256] = {}; // one-byte patterns, by their byte
    uint32_t m_long[256] = {}; // longer patterns, by their first byte
    uint32_t m_quiet = 0;
    bool m_quietLead[256] = {};
    mutable VectorTables m_tables;
    mutable bool m_tablesStale = true;
    bool m_vectorized = VectorSupported();
};

// Every line goes to onLine.
struct NoPlainLines {
    void operator()(size_t, size_t) const { }
};

template <class OnLine>
size_t CLineScanner::ScanLines(const char* text, size_t size, bool final, OnLine&& onLine) const
{
    if (!m_vectorized)
        return ScanLinesPlain(text, size, final, onLine, static_cast<NoPlainLines*>(nullptr));
    using Callback = std::remove_reference_t<OnLine>;
    auto emit = [](void* context, const char* line, size_t length, LineFacts& facts) {
        (*static_cast<Callback*>(context))(line, length, facts);
    };
    return ScanLinesVector(
        text, size, final, emit, nullptr, const_cast<void*>(static_cast<const void*>(&onLine)));
}

template <class OnLine, class OnPlainLines>
size_t CLineScanner::ScanLines(
    const char* text, size_t size, bool final, OnLine&& onLine, OnPlainLines&& onPlainLines) const
{
    if (!m_vectorized)
        return ScanLinesPlain(text, size, final, onLine, &onPlainLines);
    struct Callbacks {
        std::remove_reference_t<OnLine>* line;
        std::remove_reference_t<OnPlainLines>* plain;
    } callbacks {&onLine, &onPlainLines};
    auto emit = [](void* context, const char* line, size_t length, LineFacts& facts) {
        (*static_cast<Callbacks*>(context)->line)(line, length, facts);
    };
    auto emitPlain = [](void* context, size_t count, size_t empty) {
        (*static_cast<Callbacks*>(context)->plain)(count, empty);
    };
    return ScanLinesVector(text, size, final, emit, emitPlain, &callbacks);
}

template <class OnLine, class OnPlainLines>
size_t CLineScanner::ScanLinesPlain(
    const char* text, size_t size, bool final, OnLine& onLine, OnPlainLines* onPlainLines) const
{
    size_t start = 0;
    LineFacts facts;
    PlainRun run;
    auto hand = [&](const char* line, size_t length) {
        ScanLine(line, length, facts);
        if (onPlainLines && IsPlain(facts.found, line, length)) {
            ++run.count;
            run.empty += length == 0;
            return;
        }
        if (run.count) {
            (*onPlainLines)(run.count, run.empty);
            run = PlainRun();
        }
        onLine(line, length, facts);
    };
    for (;;) {
        const void* feed = memchr(text + start, '\n', size - start);
        if (!feed)
            break;
        size_t end = static_cast<const char*>(feed) - text;
        size_t length = end - start;
        bool cr = length > 0 && text[end - 1] == '\r';
        hand(text + start, length - cr);
        start = end + 1;
    }
    if (final && start < size) {
        hand(text + start, size - start);
        start = size;
    }
    if (run.count)
        (*onPlainLines)(run.count, run.empty);
    return start;
}

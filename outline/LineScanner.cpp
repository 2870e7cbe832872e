#include "LineScanner.h"

#include <algorithm>
#include <mutex>
#include <string_view>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace {

// The fingerprint looks at the first four bytes of a pattern.
const int FINGERPRINT_BYTES = 4;

uint32_t BitsBelow(size_t n)
{
    return n >= 32 ? ~uint32_t(0) : (uint32_t(1) << n) - 1;
}

// Byte sets of one fingerprint bucket, position by position; a pattern shorter than the
// fingerprint leaves the positions after its end open to any byte.
struct ByteSets {
    bool any[FINGERPRINT_BYTES] = {};
    uint16_t lo[FINGERPRINT_BYTES] = {};
    uint16_t hi[FINGERPRINT_BYTES] = {};

    void Add(const std::string& text)
    {
        for (int j = 0; j < FINGERPRINT_BYTES; ++j) {
            if (static_cast<size_t>(j) >= text.size()) {
                any[j] = true;
                continue;
            }
            unsigned char c = static_cast<unsigned char>(text[j]);
            lo[j] |= uint16_t(1) << (c & 15);
            hi[j] |= uint16_t(1) << (c >> 4);
        }
    }
    void Add(const ByteSets& other)
    {
        for (int j = 0; j < FINGERPRINT_BYTES; ++j) {
            any[j] = any[j] || other.any[j];
            lo[j] |= other.lo[j];
            hi[j] |= other.hi[j];
        }
    }
    // The chance that a random position passes the nibble tables.
    double Acceptance() const
    {
        double p = 1.0;
        for (int j = 0; j < FINGERPRINT_BYTES; ++j) {
            if (!any[j])
                p *= __builtin_popcount(lo[j]) * __builtin_popcount(hi[j]) / 256.0;
        }
        return p;
    }
};

} // namespace

bool CLineScanner::VectorSupported()
{
#if defined(__x86_64__)
    static const bool supported
        = __builtin_cpu_supports("avx2") && __builtin_cpu_supports("bmi") && __builtin_cpu_supports("bmi2");
    return supported;
#else
    return false;
#endif
}

int CLineScanner::Add(const char* text, size_t length)
{
    std::string_view pattern(text, length);
    for (size_t i = 0; i < m_patterns.size(); ++i) {
        if (m_patterns[i].text == pattern)
            return static_cast<int>(i);
    }
    if (m_patterns.size() >= MAX_PATTERNS)
        return NOT_FOUND;

    // A classifier is made for every file it outlines: its patterns go in without moving.
    if (m_patterns.empty())
        m_patterns.reserve(MAX_PATTERNS);
    int index = static_cast<int>(m_patterns.size());
    Pattern& entry = m_patterns.emplace_back();
    entry.text.assign(pattern);
    size_t prefix = std::min<size_t>(length, sizeof(entry.prefix));
    memcpy(entry.prefix, text, prefix);
    entry.prefixMask = BitsBelow(prefix);
    entry.length = length;

    uint32_t bit = uint32_t(1) << index;
    if (pattern.find('\n') != std::string_view::npos)
        m_never |= bit;
    else if (length == 0)
        m_empty |= bit;
    else if (length == 1)
        m_single[static_cast<unsigned char>(text[0])] |= bit;
    else
        m_long[static_cast<unsigned char>(text[0])] |= bit;
    if (pattern.find('\r') != std::string_view::npos)
        m_withCR |= bit;
    m_tablesStale = true;
    return index;
}

void CLineScanner::SetQuietLines(uint32_t patterns, const char* leads)
{
    m_quiet = patterns;
    for (bool& lead : m_quietLead)
        lead = false;
    for (; *leads; ++leads)
        m_quietLead[static_cast<unsigned char>(*leads)] = true;
}

const CLineScanner::VectorTables& CLineScanner::Tables() const
{
    if (!m_tablesStale)
        return m_tables;
    // Every outline of a run asks the same patterns, and choosing the buckets costs more than
    // scanning a small file: the last choice is kept for the next scanner.
    struct Remembered {
        std::vector<std::string> patterns;
        VectorTables tables;
    };
    // Shared by the process under a lock, not per thread: a thread-local object with a destructor
    // would keep the module that holds it (the add-in) from ever being unloaded.
    static std::mutex lock;
    static Remembered last;
    std::lock_guard<std::mutex> guard(lock);
    bool same = last.patterns.size() == m_patterns.size();
    for (size_t i = 0; same && i < m_patterns.size(); ++i)
        same = last.patterns[i] == m_patterns[i].text;
    if (!same) {
        last.patterns.clear();
        for (const Pattern& pattern : m_patterns)
            last.patterns.push_back(pattern.text);
        last.tables = VectorTables();
        BuildTables(last.tables);
    }
    m_tables = last.tables;
    m_tablesStale = false;
    return m_tables;
}

// Puts the longer patterns into the eight fingerprint buckets. Patterns with the same first byte
// share a bucket; while there are more groups than buckets, the two groups whose union lets the
// fewest extra positions through are merged.
void CLineScanner::BuildTables(VectorTables& tables) const
{
    struct Group {
        uint32_t patterns = 0;
        ByteSets sets;
        double acceptance = 0;
    };
    for (int i = 0; i < static_cast<int>(m_patterns.size()) && tables.pairCount < MAX_PAIRS; ++i) {
        uint32_t bit = uint32_t(1) << i;
        if (m_patterns[i].length != 2 || (m_never & bit))
            continue;
        // The pattern's two bytes take places in pairBytes, if there is room for them.
        unsigned char bytes[MAX_PAIRS];
        memcpy(bytes, tables.pairBytes, sizeof(bytes));
        int count = tables.pairByteCount;
        unsigned char places[2];
        bool fits = true;
        for (int j = 0; j < 2 && fits; ++j) {
            unsigned char c = static_cast<unsigned char>(m_patterns[i].text[j]);
            int place = 0;
            while (place < count && bytes[place] != c)
                ++place;
            if (place == count) {
                fits = count < MAX_PAIRS;
                if (fits)
                    bytes[count++] = c;
            }
            places[j] = static_cast<unsigned char>(place);
        }
        if (!fits)
            continue;
        memcpy(tables.pairBytes, bytes, sizeof(bytes));
        tables.pairByteCount = count;
        tables.pairIndex[tables.pairCount] = i;
        tables.pairFirst[tables.pairCount] = places[0];
        tables.pairSecond[tables.pairCount] = places[1];
        ++tables.pairCount;
        tables.pairPatterns |= bit;
    }

    std::vector<Group> groups;
    for (int c = 0; c < 256; ++c) {
        uint32_t patterns = m_long[c] & ~m_never & ~tables.pairPatterns;
        // Short patterns open positions of the fingerprint; keep them apart from the long ones.
        uint32_t shortOnes = 0;
        for (uint32_t rest = patterns; rest; rest &= rest - 1) {
            int i = __builtin_ctz(rest);
            if (m_patterns[i].text.size() < FINGERPRINT_BYTES)
                shortOnes |= uint32_t(1) << i;
        }
        for (uint32_t part : {patterns & ~shortOnes, shortOnes}) {
            if (!part)
                continue;
            Group group;
            group.patterns = part;
            for (uint32_t rest = part; rest; rest &= rest - 1)
                group.sets.Add(m_patterns[__builtin_ctz(rest)].text);
            group.acceptance = group.sets.Acceptance();
            groups.push_back(group);
        }
    }
    while (groups.size() > 8) {
        size_t bestA = 0, bestB = 1;
        double bestCost = 1e9;
        for (size_t a = 0; a < groups.size(); ++a) {
            for (size_t b = a + 1; b < groups.size(); ++b) {
                ByteSets merged = groups[a].sets;
                merged.Add(groups[b].sets);
                double cost = merged.Acceptance() - groups[a].acceptance - groups[b].acceptance;
                if (cost < bestCost) {
                    bestCost = cost;
                    bestA = a;
                    bestB = b;
                }
            }
        }
        groups[bestA].patterns |= groups[bestB].patterns;
        groups[bestA].sets.Add(groups[bestB].sets);
        groups[bestA].acceptance = groups[bestA].sets.Acceptance();
        groups.erase(groups.begin() + static_cast<std::ptrdiff_t>(bestB));
    }

    for (size_t b = 0; b < groups.size(); ++b) {
        tables.buckets[b].patterns = groups[b].patterns;
        const ByteSets& sets = groups[b].sets;
        unsigned char bit = static_cast<unsigned char>(1u << b);
        for (int j = 0; j < FINGERPRINT_BYTES; ++j) {
            for (int n = 0; n < 16; ++n) {
                if (sets.any[j] || ((sets.lo[j] >> n) & 1))
                    tables.nibbles[2 * j][n] |= bit;
                if (sets.any[j] || ((sets.hi[j] >> n) & 1))
                    tables.nibbles[2 * j + 1][n] |= bit;
            }
        }
    }

    for (int c = 0; c < 256; ++c) {
        for (uint32_t rest = m_single[c]; rest; rest &= rest - 1) {
            tables.singleBytes[tables.singleCount] = static_cast<unsigned char>(c);
            tables.singleSlot[c] = static_cast<unsigned char>(tables.singleCount);
            tables.singleIndex[tables.singleCount] = __builtin_ctz(rest);
            ++tables.singleCount;
        }
    }
}

void CLineScanner::ScanLine(const char* line, size_t length, LineFacts& facts) const
{
    const int count = static_cast<int>(m_patterns.size());
    uint32_t pending = BitsBelow(count) & ~m_empty & ~m_never;
    facts.found = m_empty;
    for (uint32_t rest = m_empty; rest; rest &= rest - 1)
        facts.first[__builtin_ctz(rest)] = 0;

    const unsigned char* s = reinterpret_cast<const unsigned char*>(line);
    for (size_t pos = 0; pending != 0 && pos < length; ++pos) {
        unsigned char c = s[pos];
        uint32_t hits = m_single[c] & pending;
        for (uint32_t candidates = m_long[c] & pending; candidates; candidates &= candidates - 1) {
            int index = __builtin_ctz(candidates);
            const std::string& text = m_patterns[index].text;
            if (text.size() <= length - pos && memcmp(s + pos, text.data(), text.size()) == 0)
                hits |= uint32_t(1) << index;
        }
        for (; hits; hits &= hits - 1) {
            int index = __builtin_ctz(hits);
            facts.first[index] = static_cast<int>(pos);
            facts.found |= uint32_t(1) << index;
            pending &= ~(uint32_t(1) << index);
        }
    }
}

inline bool CLineScanner::MatchesAt(const unsigned char* at, int index) const
{
    const Pattern& pattern = m_patterns[index];
#if defined(__x86_64__)
    __m128i text = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
    __m128i want = _mm_load_si128(reinterpret_cast<const __m128i*>(pattern.prefix));
    uint32_t equal = static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(text, want)));
    if ((equal & pattern.prefixMask) != pattern.prefixMask)
        return false;
#else
    if (memcmp(at, pattern.prefix, std::min<size_t>(pattern.text.size(), 16)) != 0)
        return false;
#endif
    return pattern.length <= 16 || memcmp(at + 16, pattern.text.data() + 16, pattern.length - 16) == 0;
}

// A pattern may not end in the CR of a CR LF: that CR is no part of the line.
void CLineScanner::DropCarriageReturnMatches(size_t length, LineFacts& facts) const
{
    for (uint32_t rest = facts.found & m_withCR; rest; rest &= rest - 1) {
        int index = __builtin_ctz(rest);
        if (facts.first[index] + m_patterns[index].text.size() > length)
            facts.found &= ~(uint32_t(1) << index);
    }
}

#if defined(__x86_64__)

namespace {

// The fingerprint of 32 positions: bit b of byte i is set when position i may start a pattern of
// bucket b.
__attribute__((target("avx2,bmi,bmi2"))) inline __m256i Fingerprint(
    const unsigned char* at, const __m256i* tables)
{
    const __m256i lowNibble = _mm256_set1_epi8(0x0F);
    __m256i fingerprint = _mm256_set1_epi8(-1);
    for (int j = 0; j < FINGERPRINT_BYTES; ++j) {
        __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at + j));
        __m256i lo = _mm256_shuffle_epi8(tables[2 * j], _mm256_and_si256(v, lowNibble));
        __m256i hi
            = _mm256_shuffle_epi8(tables[2 * j + 1], _mm256_and_si256(_mm256_srli_epi16(v, 4), lowNibble));
        fingerprint = _mm256_and_si256(fingerprint, _mm256_and_si256(lo, hi));
    }
    return fingerprint;
}

__attribute__((target("avx2,bmi,bmi2"))) inline uint64_t Equal64(const unsigned char* at, __m256i byte)
{
    uint32_t low = static_cast<uint32_t>(_mm256_movemask_epi8(
        _mm256_cmpeq_epi8(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(at)), byte)));
    uint32_t high = static_cast<uint32_t>(_mm256_movemask_epi8(
        _mm256_cmpeq_epi8(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(at + 32)), byte)));
    return low | uint64_t(high) << 32;
}

} // namespace

// Works through 64 bytes at a time: first the masks of line feeds, single-byte patterns and
// fingerprint candidates, then the lines that end in those bytes. Most lines hold no candidate at
// all, so a line costs one mask test unless something may start in it.
__attribute__((target("avx2,bmi,bmi2"))) size_t CLineScanner::ScanLinesVector(
    const char* text, size_t size, bool final, EmitLine emit, EmitPlainLines emitPlain, void* context) const
{
    // The outline's own patterns make two single bytes (";", "(") and three pairs of two bytes
    // ("//", "/*", "*/"), whatever its keywords are.
    const VectorTables& built = Tables();
    if (built.singleCount == 2 && built.pairByteCount == 2 && built.pairCount == 3)
        return ScanLinesVectorFor<2, 2, 3>(text, size, final, emit, emitPlain, context);
    return ScanLinesVectorFor<-1, -1, -1>(text, size, final, emit, emitPlain, context);
}

template <int Singles, int PairBytes, int Pairs>
__attribute__((target("avx2,bmi,bmi2"))) size_t CLineScanner::ScanLinesVectorFor(
    const char* text, size_t size, bool final, EmitLine emit, EmitPlainLines emitPlain, void* context) const
{
    PlainRun run;
    enum { CHUNK = 64 };
    const unsigned char* s = reinterpret_cast<const unsigned char*>(text);
    const VectorTables& built = Tables();
    __m256i tables[8];
    for (int t = 0; t < 8; ++t)
        tables[t]
            = _mm256_broadcastsi128_si256(_mm_load_si128(reinterpret_cast<const __m128i*>(built.nibbles[t])));
    const __m256i zero = _mm256_setzero_si256();
    const __m256i lineFeed = _mm256_set1_epi8('\n');
    // The tables' numbers and indexes as locals: the callbacks could change any memory, locals
    // they cannot.
    const int singleCount = Singles >= 0 ? Singles : built.singleCount;
    const int pairCount = Pairs >= 0 ? Pairs : built.pairCount;
    const int pairByteCount = PairBytes >= 0 ? PairBytes : built.pairByteCount;
    __m256i singles[MAX_PATTERNS];
    int singleIndex[MAX_PATTERNS];
    for (int i = 0; i < singleCount; ++i) {
        singles[i] = _mm256_set1_epi8(static_cast<char>(built.singleBytes[i]));
        singleIndex[i] = built.singleIndex[i];
    }
    __m256i pairBytes[MAX_PAIRS];
    unsigned char pairByteValues[MAX_PAIRS];
    for (int i = 0; i < pairByteCount; ++i) {
        pairBytes[i] = _mm256_set1_epi8(static_cast<char>(built.pairBytes[i]));
        pairByteValues[i] = built.pairBytes[i];
    }
    int pairIndex[MAX_PAIRS];
    unsigned char pairFirst[MAX_PAIRS], pairSecond[MAX_PAIRS];
    for (int i = 0; i < pairCount; ++i) {
        pairIndex[i] = built.pairIndex[i];
        pairFirst[i] = built.pairFirst[i];
        pairSecond[i] = built.pairSecond[i];
    }

    // Empty patterns are found at the start of every line, before anything else.
    LineFacts facts;
    const uint32_t empty = m_empty;
    const uint32_t withCR = m_withCR;
    for (uint32_t rest = empty; rest; rest &= rest - 1)
        facts.first[__builtin_ctz(rest)] = 0;
    // What the current line holds so far, kept in a register: facts goes to the callbacks.
    uint32_t found = empty;

    // The last chunk's fingerprint would read past the padding: it is taken from a copy.
    alignas(32) unsigned char tail[2 * CHUNK + FINGERPRINT_BYTES] = {};
    size_t lineStart = 0;
    for (size_t offset = 0; offset < size; offset += CHUNK) {
        const unsigned char* chunk = s + offset;
        uint64_t valid = ~uint64_t(0);
        if (size - offset < CHUNK) {
            memcpy(tail, chunk, size - offset);
            chunk = tail;
            valid = (uint64_t(1) << (size - offset)) - 1;
        }
        alignas(32) unsigned char buckets[CHUNK];
        __m256i low = Fingerprint(chunk, tables);
        __m256i high = Fingerprint(chunk + 32, tables);
        uint64_t candidates
            = (static_cast<uint32_t>(~_mm256_movemask_epi8(_mm256_cmpeq_epi8(low, zero)))
                  | uint64_t(static_cast<uint32_t>(~_mm256_movemask_epi8(_mm256_cmpeq_epi8(high, zero))))
                      << 32)
            & valid;
        if (candidates) {
            _mm256_store_si256(reinterpret_cast<__m256i*>(buckets), low);
            _mm256_store_si256(reinterpret_cast<__m256i*>(buckets + 32), high);
        }
        uint64_t feeds = Equal64(chunk, lineFeed) & valid;
        uint64_t singleMasks[MAX_PATTERNS];
        uint64_t anySingle = 0;
        for (int i = 0; i < singleCount; ++i) {
            singleMasks[i] = Equal64(chunk, singles[i]) & valid;
            anySingle |= singleMasks[i];
        }
        // A pair starts where its first byte is and its second byte follows, inside the text.
        uint64_t pairMasks[MAX_PAIRS];
        uint64_t anyPair = 0;
        if (pairCount > 0) {
            uint64_t first[MAX_PAIRS], second[MAX_PAIRS];
            for (int i = 0; i < pairByteCount; ++i) {
                first[i] = Equal64(chunk, pairBytes[i]);
                second[i] = first[i] >> 1 | uint64_t(chunk[CHUNK] == pairByteValues[i]) << 63;
            }
            const uint64_t pairValid = size - offset > CHUNK ? ~uint64_t(0) : valid >> 1;
            for (int i = 0; i < pairCount; ++i) {
                pairMasks[i] = first[pairFirst[i]] & second[pairSecond[i]] & pairValid;
                anyPair |= pairMasks[i];
            }
        }
        const uint64_t interesting = candidates | anySingle | anyPair;

        uint64_t segment = ~uint64_t(0); // positions of this chunk that belong to the current line
        for (;;) {
            // Without a line feed left, the lowest feed is 0 and the part runs to the chunk's end.
            uint64_t part = segment & ((feeds & (0 - feeds)) - 1);
            if (interesting & part) {
                // Single bytes and pairs have exact masks: the first bit in the line is the first
                // occurrence.
                if (anySingle & part) {
                    for (int i = 0; i < singleCount; ++i) {
                        int index = singleIndex[i];
                        uint64_t hits = singleMasks[i] & part;
                        if (hits && !((found >> index) & 1)) {
                            found |= uint32_t(1) << index;
                            facts.first[index] = static_cast<int>(offset + __builtin_ctzll(hits) - lineStart);
                        }
                    }
                }
                if (anyPair & part) {
                    for (int i = 0; i < pairCount; ++i) {
                        int index = pairIndex[i];
                        uint64_t hits = pairMasks[i] & part;
                        if (hits && !((found >> index) & 1)) {
                            found |= uint32_t(1) << index;
                            facts.first[index] = static_cast<int>(offset + __builtin_ctzll(hits) - lineStart);
                        }
                    }
                }
                for (uint64_t hits = candidates & part; hits; hits &= hits - 1) {
                    int bit = __builtin_ctzll(hits);
                    uint32_t patterns = 0;
                    for (unsigned b = buckets[bit]; b; b &= b - 1)
                        patterns |= built.buckets[__builtin_ctz(b)].patterns;
                    for (patterns &= ~found; patterns; patterns &= patterns - 1) {
                        int index = __builtin_ctz(patterns);
                        // Past the end of the text lie only padding zeros, which no match may use.
                        if (offset + bit + m_patterns[index].length <= size
                            && MatchesAt(s + offset + bit, index)) {
                            found |= uint32_t(1) << index;
                            facts.first[index] = static_cast<int>(offset + bit - lineStart);
                        }
                    }
                }
            }
            if (!feeds)
                break;
            int feed = __builtin_ctzll(feeds);
            feeds &= feeds - 1;
            size_t end = offset + feed;
            size_t length = end - lineStart;
            if (length > 0 && s[end - 1] == '\r') {
                --length;
                if (found & withCR) {
                    facts.found = found;
                    DropCarriageReturnMatches(length, facts);
                    found = facts.found;
                }
            }
            if (emitPlain && IsPlain(found, text + lineStart, length)) {
                ++run.count;
                run.empty += length == 0;
            } else {
                if (run.count) {
                    emitPlain(context, run.count, run.empty);
                    run = PlainRun();
                }
                facts.found = found;
                emit(context, text + lineStart, length, facts);
            }
            lineStart = end + 1;
            found = empty;
            segment = ~uint64_t(0) << feed << 1;
        }
    }
    if (final && lineStart < size) {
        if (emitPlain && IsPlain(found, text + lineStart, size - lineStart)) {
            ++run.count;
        } else {
            if (run.count) {
                emitPlain(context, run.count, run.empty);
                run = PlainRun();
            }
            facts.found = found;
            emit(context, text + lineStart, size - lineStart, facts);
        }
        lineStart = size;
    }
    if (run.count)
        emitPlain(context, run.count, run.empty);
    return lineStart;
}

#else

size_t CLineScanner::ScanLinesVector(const char*, size_t, bool, EmitLine, EmitPlainLines, void*) const
{
    return 0;
}

#endif

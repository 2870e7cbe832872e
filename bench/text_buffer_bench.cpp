// The studio's text buffer on sqlite3.c: loading it, the Comment action's work (a bookmark and a
// three-line header above every function, going down the file), walking the bookmarks as BmkSave
// does, setting them again as BmkLoad does, and saving.
#include "BenchCorpus.h"

#include "outline/KeywordTable.h"
#include "outline/LineClassifier.h"
#include "studio/app/TextBuffer.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace {

struct Heading {
    int line; // 0-based, in the file as loaded
    std::string text;
};

// The lines the Comment action heads, with the header each gets: every outline entry in the function row's
// colour, named by its text up to the first parenthesis.
const std::vector<Heading>& Headings()
{
    static const std::vector<Heading> headings = [] {
        std::vector<Heading> list;
        const std::string& source = kodrin::bench::SqliteSource();
        std::string padded = source + std::string(CLineScanner::PADDING, '\0');
        CLineClassifier classifier(g_defaultKeywordTable);
        const COLORREF functionColor = g_defaultKeywordTable[ROW_FUNCTION].color;
        const std::string rule(77, '/');
        std::string header = rule + "\r\n// Function name\r\n\r\n";
        int line = 0;
        classifier.Scanner().ScanLines(
            padded.data(), source.size(), true, [&](const char* text, size_t length, const LineFacts& facts) {
                bool isInclude = false;
                if (classifier.Classify(text, length, facts, isInclude) == functionColor) {
                    std::string entry(text, length);
                    size_t paren = entry.find('(');
                    if (paren != std::string::npos)
                        header = rule + "\r\n// " + entry.substr(0, paren) + "\r\n\r\n";
                    list.push_back(Heading {line, header});
                }
                ++line;
            });
        return list;
    }();
    return headings;
}

void InsertHeadings(CTextBuffer& buffer)
{
    int offset = 0;
    for (const Heading& heading : Headings()) {
        int line = heading.line + offset;
        buffer.SetBookmark(line);
        buffer.Insert(TextPosition {line, 0}, heading.text);
        offset += 3;
    }
}

// sqlite3.c with its headers and their bookmarks, built once.
const CTextBuffer& Commented()
{
    static const CTextBuffer buffer = [] {
        CTextBuffer made;
        made.Load(kodrin::bench::SqliteSource());
        InsertHeadings(made);
        return made;
    }();
    return buffer;
}

bool Ready(benchmark::State& state)
{
    if (!kodrin::bench::SqliteSource().empty())
        return true;
    state.SkipWithError("sqlite3.c not found (KODRIN_BENCH_SQLITE)");
    return false;
}

void BM_Load(benchmark::State& state)
{
    if (!Ready(state))
        return;
    const std::string& source = kodrin::bench::SqliteSource();
    for (auto _ : state) {
        CTextBuffer buffer;
        buffer.Load(source);
        benchmark::DoNotOptimize(buffer.LineCount());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(source.size()));
}
BENCHMARK(BM_Load)->Unit(benchmark::kMillisecond);

void BM_CommentHeaders(benchmark::State& state)
{
    if (!Ready(state))
        return;
    for (auto _ : state) {
        state.PauseTiming();
        CTextBuffer buffer;
        buffer.Load(kodrin::bench::SqliteSource());
        state.ResumeTiming();
        InsertHeadings(buffer);
        benchmark::DoNotOptimize(buffer.LineCount());
        state.PauseTiming();
        buffer = CTextBuffer(); // freeing the lines is no part of the action
        state.ResumeTiming();
    }
    state.counters["headers"] = static_cast<double>(Headings().size());
}
BENCHMARK(BM_CommentHeaders)->Unit(benchmark::kMillisecond);

// BmkSave's walk: from line 0, next bookmark after next, until it comes round to the first.
void BM_NextBookmarkWalk(benchmark::State& state)
{
    if (!Ready(state))
        return;
    const CTextBuffer& buffer = Commented();
    long visited = 0;
    for (auto _ : state) {
        visited = 0;
        int first = buffer.NextBookmark(0);
        for (int line = first; line >= 0;) {
            ++visited;
            line = buffer.NextBookmark(line);
            if (line == first)
                break;
        }
        benchmark::DoNotOptimize(visited);
    }
    state.counters["bookmarks"] = static_cast<double>(visited);
}
BENCHMARK(BM_NextBookmarkWalk)->Unit(benchmark::kMillisecond);

// BmkLoad: every saved line gets its bookmark again, in file order, on a fresh document.
void BM_SetBookmarks(benchmark::State& state)
{
    if (!Ready(state))
        return;
    const std::vector<int> lines = Commented().Bookmarks();
    CTextBuffer buffer = Commented();
    for (auto _ : state) {
        buffer.ClearAllBookmarks();
        for (int line : lines)
            buffer.SetBookmark(line);
        benchmark::DoNotOptimize(buffer.Bookmarks().size());
    }
    state.counters["bookmarks"] = static_cast<double>(lines.size());
}
BENCHMARK(BM_SetBookmarks)->Unit(benchmark::kMillisecond);

void BM_Save(benchmark::State& state)
{
    if (!Ready(state))
        return;
    const CTextBuffer& buffer = Commented();
    size_t size = 0;
    for (auto _ : state) {
        std::string bytes = buffer.Save();
        size = bytes.size();
        benchmark::DoNotOptimize(bytes.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(size));
}
BENCHMARK(BM_Save)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();

// The outline's inner loop over sqlite3.c, in bytes per second: the line scanner alone, then the
// scanner with the classifier and the comment counters, each on the vector and on the plain path.
#include "BenchCorpus.h"

#include "outline/KeywordTable.h"
#include "outline/LineClassifier.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

// The source with the zero padding the scanner may read past its end.
const std::string& PaddedSource()
{
    static const std::string padded
        = kodrin::bench::SqliteSource() + std::string(CLineScanner::PADDING, '\0');
    return padded;
}

bool Ready(benchmark::State& state)
{
    if (!kodrin::bench::SqliteSource().empty())
        return true;
    state.SkipWithError("sqlite3.c not found (KODRIN_BENCH_SQLITE)");
    return false;
}

void ScanOnly(benchmark::State& state, bool vectorized)
{
    if (!Ready(state))
        return;
    if (vectorized && !CLineScanner::VectorSupported()) {
        state.SkipWithError("no AVX2 on this processor");
        return;
    }
    const std::string& text = PaddedSource();
    const size_t size = kodrin::bench::SqliteSource().size();
    CLineClassifier classifier(g_defaultKeywordTable);
    CLineScanner& scanner = classifier.Scanner();
    scanner.SetVectorized(vectorized);
    for (auto _ : state) {
        uint32_t seen = 0;
        long lines = 0;
        scanner.ScanLines(text.data(), size, true, [&](const char*, size_t, const LineFacts& facts) {
            seen |= facts.found;
            ++lines;
        });
        benchmark::DoNotOptimize(seen);
        benchmark::DoNotOptimize(lines);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(size));
}

// What the outline builder does with every line, without the lists it fills.
void Classify(benchmark::State& state, bool vectorized)
{
    if (!Ready(state))
        return;
    if (vectorized && !CLineScanner::VectorSupported()) {
        state.SkipWithError("no AVX2 on this processor");
        return;
    }
    const std::string& text = PaddedSource();
    const size_t size = kodrin::bench::SqliteSource().size();
    CLineClassifier classifier(g_defaultKeywordTable);
    classifier.Scanner().SetVectorized(vectorized);
    long entries = 0;
    for (auto _ : state) {
        entries = 0;
        long comments = 0;
        classifier.Scanner().ScanLines(
            text.data(), size, true, [&](const char* line, size_t length, const LineFacts& facts) {
                comments += classifier.IsCommentLine(line, length, facts);
                bool isInclude = false;
                entries += classifier.Classify(line, length, facts, isInclude) != NO_MATCH_COLOR;
            });
        benchmark::DoNotOptimize(comments);
    }
    state.counters["entries"] = static_cast<double>(entries);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(size));
}

void BM_ScanLinesVector(benchmark::State& state)
{
    ScanOnly(state, true);
}
void BM_ScanLinesPlain(benchmark::State& state)
{
    ScanOnly(state, false);
}
void BM_ClassifyVector(benchmark::State& state)
{
    Classify(state, true);
}
void BM_ClassifyPlain(benchmark::State& state)
{
    Classify(state, false);
}

BENCHMARK(BM_ScanLinesVector)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ScanLinesPlain)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ClassifyVector)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ClassifyPlain)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();

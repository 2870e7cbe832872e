// The dialog's outline builder in one process, without starting one: BuildOutline of sqlite3.c, and
// of every file of the system's C++ headers with a dialog each, settings read for each.
// (kodrin-outline runs the same build with one classifier for all its files; bench/run measures it.)
#include "stdafx.h"

#include "BenchCorpus.h"

#include "outline/dialog/OutlineDialog.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace {

const char* SqlitePath()
{
    return getenv("KODRIN_BENCH_SQLITE");
}

const std::vector<std::string>& HeaderFiles()
{
    static const std::vector<std::string> files = [] {
        std::vector<std::string> list;
        std::error_code error;
        for (const auto& entry :
            std::filesystem::recursive_directory_iterator("/usr/include/c++/12", error)) {
            if (entry.is_regular_file())
                list.push_back(entry.path().string());
        }
        std::sort(list.begin(), list.end());
        return list;
    }();
    return files;
}

void BM_BuildOutlineSqlite(benchmark::State& state)
{
    if (!SqlitePath() || kodrin::bench::SqliteSource().empty()) {
        state.SkipWithError("sqlite3.c not found (KODRIN_BENCH_SQLITE)");
        return;
    }
    int entries = 0;
    for (auto _ : state) {
        COutlineDialog outline(nullptr);
        if (!outline.BuildOutline(SqlitePath())) {
            state.SkipWithError("BuildOutline failed");
            return;
        }
        entries = static_cast<int>(outline.m_outlineTexts.GetCount());
    }
    state.counters["entries"] = entries;
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations())
        * static_cast<int64_t>(kodrin::bench::SqliteSource().size()));
}
BENCHMARK(BM_BuildOutlineSqlite)->Unit(benchmark::kMillisecond);

void BM_BuildOutlineHeaders(benchmark::State& state)
{
    const std::vector<std::string>& files = HeaderFiles();
    if (files.empty()) {
        state.SkipWithError("/usr/include/c++/12 not found");
        return;
    }
    for (auto _ : state) {
        for (const std::string& file : files) {
            COutlineDialog outline(nullptr);
            benchmark::DoNotOptimize(outline.BuildOutline(file.c_str()));
        }
    }
    state.counters["files"] = static_cast<double>(files.size());
}
BENCHMARK(BM_BuildOutlineHeaders)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();

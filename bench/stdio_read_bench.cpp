// Line reading with CStdioFile::ReadString, in bytes per second: source-like lines, CR LF lines,
// and one line of 50 MB. The files are written once into the temporary folder.
#include "afx.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>

#include <unistd.h>

namespace {

std::string TempName(const char* what)
{
    const char* tmp = getenv("TMPDIR");
    return std::string(tmp && *tmp ? tmp : "/tmp") + "/kodrin-stdio-bench-" + std::to_string(getpid()) + "-"
        + what;
}

// Lines of 0 to 100 bytes, as source files have them.
std::string SourceLikeText(size_t bytes, const char* lineEnd)
{
    std::mt19937 random(7);
    std::string text;
    text.reserve(bytes + 128);
    while (text.size() < bytes) {
        size_t length = random() % 101;
        for (size_t i = 0; i < length; i++)
            text += static_cast<char>(' ' + random() % 95);
        text += lineEnd;
    }
    return text;
}

struct BenchFile {
    BenchFile(const char* what, const std::string& text)
        : path(TempName(what))
        , size(text.size())
    {
        FILE* f = fopen(path.c_str(), "wb");
        if (!f || fwrite(text.data(), 1, text.size(), f) != text.size())
            abort();
        fclose(f);
    }
    ~BenchFile() { remove(path.c_str()); }
    std::string path;
    size_t size;
};

void ReadAllLines(benchmark::State& state, const BenchFile& file)
{
    for (auto _ : state) {
        CStdioFile stdio(file.path.c_str(), CFile::modeRead | CFile::shareDenyNone);
        CString line;
        long lines = 0;
        while (stdio.ReadString(line))
            lines++;
        benchmark::DoNotOptimize(lines);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(file.size));
}

void BM_ReadStringLf(benchmark::State& state)
{
    static BenchFile file("lf", SourceLikeText(64 << 20, "\n"));
    ReadAllLines(state, file);
}
BENCHMARK(BM_ReadStringLf)->Unit(benchmark::kMillisecond);

void BM_ReadStringCrLf(benchmark::State& state)
{
    static BenchFile file("crlf", SourceLikeText(64 << 20, "\r\n"));
    ReadAllLines(state, file);
}
BENCHMARK(BM_ReadStringCrLf)->Unit(benchmark::kMillisecond);

void BM_ReadStringOneLongLine(benchmark::State& state)
{
    static BenchFile file("long", std::string(50 << 20, 'x') + "\r\n");
    ReadAllLines(state, file);
}
BENCHMARK(BM_ReadStringOneLongLine)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();

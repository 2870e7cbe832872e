// The outline dialog over sqlite3.c on a headless screen: from DoModal to the first time its
// message loop runs out of work, which is when the dialog and every control in it have been
// painted completely. The outline is built beforehand, as the add-in builds it before DoModal.
#include "stdafx.h"

#include "BenchCorpus.h"

#include "outline/dialog/OutlineDialog.h"

#include <kodrin_display.h>
#include <kodrin_ui.h>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <string>

namespace {

void BM_OutlineDialogFirstPaint(benchmark::State& state)
{
    const char* path = getenv("KODRIN_BENCH_SQLITE");
    if (!path || kodrin::bench::SqliteSource().empty()) {
        state.SkipWithError("sqlite3.c not found (KODRIN_BENCH_SQLITE)");
        return;
    }
    kodrin::SetDisplay(kodrin::CreateHeadlessDisplay(1024, 768));
    int entries = 0;
    for (auto _ : state) {
        COutlineDialog outline;
        if (!outline.BuildOutline(path)) {
            state.SkipWithError("BuildOutline failed");
            break;
        }
        outline.SetDocumentName("sqlite3.c");
        entries = static_cast<int>(outline.m_outlineTexts.GetCount());
        std::chrono::steady_clock::time_point start, painted;
        bool seen = false;
        kodrin::ui::ScopedIdleHook hook([&] {
            HWND dialog = outline.GetSafeHwnd();
            if (!dialog || seen)
                return;
            painted = std::chrono::steady_clock::now();
            seen = true;
            outline.EndDialog(IDCANCEL);
        });
        start = std::chrono::steady_clock::now();
        outline.DoModal();
        if (!seen) {
            state.SkipWithError("the dialog never waited for input");
            break;
        }
        state.SetIterationTime(std::chrono::duration<double>(painted - start).count());
    }
    kodrin::SetDisplay(nullptr);
    state.counters["entries"] = entries;
}
BENCHMARK(BM_OutlineDialogFirstPaint)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

// The dialog keeps its window rectangle in the registry: a run of its own never touches the user's.
int main(int argc, char** argv)
{
    char root[] = "/tmp/kodrin-dialog-bench-XXXXXX";
    if (!mkdtemp(root))
        return 1;
    std::string registry = std::string(root) + "/registry";
    std::string config = std::string(root) + "/config";
    setenv("KODRIN_REGISTRY_DIR", registry.c_str(), 1);
    setenv("XDG_CONFIG_HOME", config.c_str(), 1);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::string remove = std::string("rm -rf '") + root + "'";
    return system(remove.c_str()) == 0 ? 0 : 1;
}

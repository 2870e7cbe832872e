// Type information asked for every member of an interface by name, as an automation client that
// binds each of them does: the time per name should not grow with the interface.
#include "typelib.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace {

void NamesOfEveryMember(benchmark::State& state)
{
    const int functions = static_cast<int>(state.range(0));
    kodrin::typelib::TypeLibData data;
    kodrin::typelib::TypeData& type = data.types.emplace_back();
    type.name = "IMany";
    std::vector<std::u16string> names;
    for (int i = 0; i < functions; ++i) {
        kodrin::typelib::FuncData& f = type.funcs.emplace_back();
        f.name = "Method" + std::to_string(i);
        f.memid = i;
        std::string upper = "METHOD" + std::to_string(i);
        names.emplace_back(upper.begin(), upper.end());
    }
    auto* lib = new kodrin::typelib::TypeLib(std::move(data), "bench");
    ITypeInfo* info = nullptr;
    if (FAILED(lib->GetTypeInfo(0, &info))) {
        state.SkipWithError("no type information");
        lib->Release();
        return;
    }
    for (auto _ : state) {
        for (std::u16string& name : names) {
            LPOLESTR one[] = {name.data()};
            MEMBERID id = 0;
            info->GetIDsOfNames(one, 1, &id);
            benchmark::DoNotOptimize(id);
        }
    }
    state.SetItemsProcessed(state.iterations() * functions);
    state.SetComplexityN(functions);
    info->Release();
    lib->Release();
}

} // namespace

BENCHMARK(NamesOfEveryMember)->RangeMultiplier(4)->Range(1024, 65536)->Complexity();

BENCHMARK_MAIN();

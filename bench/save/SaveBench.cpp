// One save of the game's whole record with a full sync on commit, and one load of it back
// (read and parsed), on the real store in a fresh data folder.
#include "data/SaveData.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/save/SaveStore.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

struct Folder {
    std::filesystem::path path;
    Folder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "hopspire-save-bench-XXXXXX").string();
        if (mkdtemp(pattern.data())) path = pattern;
    }
    ~Folder() {
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
};

void BM_SaveFullSync(benchmark::State& state) {
    engine::Engine e; // the record's clocks and log read the engine
    Folder dir;
    auto store = engine::SaveStore::open(dir.path);
    hopspire::SaveData record;
    if (!store || !store->isOpen()) {
        state.SkipWithError("the store did not open");
        return;
    }
    for (auto _ : state) {
        std::string text = record.toJsonText();
        if (!store->save("SaveData", text)) state.SkipWithError("save failed");
    }
    state.counters["synchronous"] = store->synchronous();
    state.counters["bytes"] = static_cast<double>(record.toJsonText().size());
}
BENCHMARK(BM_SaveFullSync)->Unit(benchmark::kMillisecond);

void BM_Load(benchmark::State& state) {
    engine::Engine e;
    Folder dir;
    auto store = engine::SaveStore::open(dir.path);
    hopspire::SaveData record;
    if (!store || !store->isOpen() || !store->save("SaveData", record.toJsonText())) {
        state.SkipWithError("the store did not open");
        return;
    }
    for (auto _ : state) {
        auto text = store->load("SaveData");
        std::string error;
        auto loaded = text ? hopspire::SaveData::fromJson(*text, error) : nullptr;
        if (!loaded) state.SkipWithError("load failed");
        benchmark::DoNotOptimize(loaded);
    }
}
BENCHMARK(BM_Load)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();

// What a landing save costs the main thread: encoding the record and handing it to the worker,
// next to the full synchronous write (encode, check, commit with a full sync) that pause and
// quit still do. Read them as a ratio within one run.
#include "data/DataMgr.h"
#include "data/SaveData.h"
#include "platform/core/Log.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <string>

namespace {

namespace fs = std::filesystem;

// A data manager on a fresh folder with a record as a long climb leaves it.
struct Store {
    fs::path dir;
    std::unique_ptr<hopspire::DataMgr> data;

    Store() {
        engine::Log::setConsole(false);
        std::string tmpl = (fs::temp_directory_path() / "hopspire-bench-save-XXXXXX").string();
        if (mkdtemp(tmpl.data())) dir = tmpl;
        data = std::make_unique<hopspire::DataMgr>(dir);
        data->Init();
        hopspire::SaveData& s = data->SaveData();
        for (int i = 0; i < 24; ++i) s.UpdateSavePoints(i, i % 2 == 0);
        s.UpdateHeight(123.5f);
        s.UpdateJump(420);
        s.frogPos = {3.25f, 118.0f, 0};
    }
    ~Store() {
        data.reset();
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
};

// The main thread's share of a landing save. Landings are seconds apart, so each one finds the
// worker idle: waiting for the previous write is outside the timing.
void BM_LandingSaveMainThread(benchmark::State& state) {
    Store store;
    float t = 0;
    for (auto _ : state) {
        store.data->SaveData().UpdateTime(t += 0.02f);
        store.data->SaveInBackground();
        state.PauseTiming();
        store.data->WaitForBackground();
        state.ResumeTiming();
    }
    state.counters["written"] = store.data->backgroundCounts().written;
}
BENCHMARK(BM_LandingSaveMainThread)->Unit(benchmark::kMicrosecond);

// The same while another program holds the database's write lock: the frame's share must not
// grow (the worker waits for the lock, the main thread does not). Read against the one above.
void BM_LandingSaveMainThreadWhileLocked(benchmark::State& state) {
    Store store;
    store.data->Save();
    sqlite3* other = nullptr;
    sqlite3_open((store.dir / "save.db").c_str(), &other);
    sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    float t = 0;
    for (auto _ : state) {
        store.data->SaveData().UpdateTime(t += 0.02f);
        store.data->SaveInBackground(true);
    }
    state.counters["written while locked"] = store.data->backgroundCounts().written - 1;
    sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(other);
}
BENCHMARK(BM_LandingSaveMainThreadWhileLocked)->Unit(benchmark::kMicrosecond);

// Only the encoding, for reference.
void BM_EncodeRecord(benchmark::State& state) {
    Store store;
    for (auto _ : state) benchmark::DoNotOptimize(store.data->SaveData().toJsonText());
}
BENCHMARK(BM_EncodeRecord)->Unit(benchmark::kMicrosecond);

// What every landing would cost the frame if it were written where it happens.
void BM_FullSynchronousWrite(benchmark::State& state) {
    Store store;
    float t = 0;
    for (auto _ : state) {
        store.data->SaveData().UpdateTime(t += 0.02f);
        benchmark::DoNotOptimize(store.data->Save());
    }
}
BENCHMARK(BM_FullSynchronousWrite)->Unit(benchmark::kMicrosecond);

} // namespace

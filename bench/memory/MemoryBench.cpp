// Peak resident memory of the game, each run as its own process (the figure is the child's
// peak, ru_maxrss): a long headless run of scripted jumps, the full autoplay climb headless,
// and the same climb in a window on a virtual display (Xvfb, software drawing).
#include "../game/Process.h"

#include <benchmark/benchmark.h>
#include <regex>

#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;
using bench::spawn;
using bench::TempDir;

bool contains(const fs::path& file, const std::string& text) { return bench::readFile(file).find(text) != std::string::npos; }

std::optional<long> peakOf(pid_t pid, const fs::path& log = {}, const std::string& until = {}) {
    auto cost = bench::waitFor(pid, std::chrono::steady_clock::now(), log, until);
    if (!cost) return std::nullopt;
    return cost->peakKb;
}

// Runs the game once per iteration and reports the highest peak as `peak_mb`; a run that
// gives no peak stops the benchmark with `failure`.
void reportPeak(benchmark::State& state, const char* failure, const std::function<std::optional<long>()>& run) {
    long peakKb = 0;
    for (auto _ : state) {
        auto peak = run();
        if (!peak) {
            state.SkipWithError(failure);
            break;
        }
        peakKb = std::max(peakKb, *peak);
    }
    state.counters["peak_mb"] = peakKb / 1024.0;
}

void BM_PeakResidentLongRun(benchmark::State& state) {
    TempDir dir;
    if (dir.path.empty()) {
        state.SkipWithError("no data folder");
        return;
    }
    constexpr int Frames = 60 * 600;
    {
        std::ofstream script(dir.path / "input.jsonl");
        script << "{\"frame\": 200, \"click\": \"MainScene/loginBtn\"}\n";
        for (int f = 520, i = 0; f + 40 < Frames; f += 130, ++i) {
            script << "{\"frame\": " << f << ", \"touch\": \"down\", \"x\": " << (i % 2 ? 270 : 810)
                   << ", \"y\": 1600}\n";
            script << "{\"frame\": " << f + 12 + (i * 7) % 30 << ", \"touch\": \"up\"}\n";
        }
    }
    reportPeak(state, "the game run failed", [&] {
        return peakOf(spawn({HOPSPIRE_BINARY, "--headless", "--channel", "none", "--frames", std::to_string(Frames),
                             "--input", (dir.path / "input.jsonl").string(), "--data-dir",
                             (dir.path / "data").string()}));
    });
}
BENCHMARK(BM_PeakResidentLongRun)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_PeakResidentAutoplayClimb(benchmark::State& state) {
    TempDir dir;
    if (dir.path.empty()) {
        state.SkipWithError("no data folder");
        return;
    }
    reportPeak(state, "the headless climb did not reach the goal", [&]() -> std::optional<long> {
        const fs::path log = dir.path / "climb.log";
        auto peak = peakOf(spawn({HOPSPIRE_BINARY, "--headless", "--autoplay", "--channel", "none", "--frames",
                                  "40000", "--data-dir", (dir.path / "data").string(), "--log", log.string()},
                                  nullptr, {}, {"XDG_CACHE_HOME=" + (dir.path / "cache").string()}));
        if (!contains(log, "reached the goal")) return std::nullopt;
        return peak;
    });
}
BENCHMARK(BM_PeakResidentAutoplayClimb)->Unit(benchmark::kMillisecond)->Iterations(1);

// Minutes long: the window draws every frame in software.
void BM_PeakResidentWindowedClimb(benchmark::State& state) {
    TempDir dir;
    bench::VirtualDisplay display;
    if (dir.path.empty() || display.name.empty()) {
        state.SkipWithError("no virtual display (Xvfb)");
        return;
    }
    const fs::path log = dir.path / "climb.log";
    reportPeak(state, "the windowed climb did not reach the goal", [&] {
        return peakOf(spawn({HOPSPIRE_BINARY, "--autoplay", "--channel", "none", "--data-dir",
                             (dir.path / "data").string(), "--log", log.string()},
                            display.name.c_str(), {}, {"XDG_CACHE_HOME=" + (dir.path / "cache").string()}),
                      log, "reached the goal");
    });
    // The game's own account of how smooth the run was, scene switches included: each frame's
    // wall time, the main thread's CPU time, and the wall time less what the thread spent waiting
    // for a CPU (on a busy machine a frame's wall time holds that too); the load beside them.
    static const std::regex line(R"(window: (\d+) frames, longest ([0-9.]+) ms, (\d+) over 50 ms; thread CPU: )"
                                 R"(longest ([0-9.]+) ms, (\d+) over 50 ms; less the waits for a CPU: )"
                                 R"(longest ([0-9.]+) ms, (\d+) over 50 ms)");
    std::smatch m;
    const std::string text = bench::readFile(log);
    if (std::regex_search(text, m, line)) {
        state.counters["frames"] = std::stod(m[1]);
        state.counters["longest_frame_ms"] = std::stod(m[2]);
        state.counters["frames_over_50ms"] = std::stod(m[3]);
        state.counters["longest_frame_cpu_ms"] = std::stod(m[4]);
        state.counters["frames_over_50ms_cpu"] = std::stod(m[5]);
        state.counters["longest_frame_own_ms"] = std::stod(m[6]);
        state.counters["frames_over_50ms_own"] = std::stod(m[7]);
    } else {
        state.SkipWithError("the window run wrote no frame summary");
    }
    double load[3];
    if (getloadavg(load, 3) > 0) state.counters["load_1min"] = load[0];
}
BENCHMARK(BM_PeakResidentWindowedClimb)->Unit(benchmark::kSecond)->Iterations(1);

} // namespace

BENCHMARK_MAIN();

// The climb speed a user sees: `hopspire --headless --autoplay --channel none` spawned from a
// fresh data folder, from the fork to its exit after the result layer (planning, boot, the
// menus, the climb, the result layer's second, the quit save), as game seconds of the climb
// per wall second of the whole process. The first run of a map version plans its route; later
// runs of the same map find it kept (five of them are timed). Beside it the loop alone: the
// same climb in this process, route planned and game booted beforehand, timing only its frames.
#include "../game/PlayRun.h"
#include "../game/Process.h"

#include "app/Autoplay.h"
#include "level/ClimbRoute.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <optional>
#include <regex>
#include <string>

namespace {

using Clock = std::chrono::steady_clock;

struct Climb {
    bench::ChildCost cost;
    double gameTime = 0;
    int jumps = 0;
};

// One whole run; `cache` is the folder the game may keep what it learnt of a map in.
std::optional<Climb> climbOnce(const bench::fs::path& cache) {
    bench::TempDir dir;
    const auto out = dir.path / "out.txt";
    auto cost = bench::run({HOPSPIRE_BINARY, "--headless", "--autoplay", "--channel", "none", "--frames", "40000",
                            "--data-dir", (dir.path / "data").string()},
                           nullptr, out, {"XDG_CACHE_HOME=" + cache.string()});
    if (!cost) return std::nullopt;
    static const std::regex line(R"(autoplay: reached the goal after (\d+) frames, game time ([0-9.]+) s, (\d+) jumps)");
    std::smatch m;
    const std::string text = bench::readFile(out);
    if (!std::regex_search(text, m, line)) return std::nullopt;
    return Climb{*cost, std::stod(m[2]), std::stoi(m[3])};
}

void BM_AutoplayClimbProcess(benchmark::State& state) {
    bench::TempDir cache;
    std::optional<Climb> first;
    double game = 0, wall = 0, cpu = 0;
    int runs = 0;
    for (auto _ : state) {
        auto c = climbOnce(cache.path);
        if (!c) {
            state.SkipWithError("the headless climb did not reach the goal");
            return;
        }
        state.SetIterationTime(c->cost.wall);
        if (!first) {
            first = c;
            continue;
        }
        game += c->gameTime;
        wall += c->cost.wall;
        cpu += c->cost.cpu;
        ++runs;
    }
    state.counters["first_game_s_per_wall_s"] = first->gameTime / first->cost.wall;
    state.counters["first_wall_s"] = first->cost.wall;
    state.counters["first_cpu_s"] = first->cost.cpu;
    state.counters["game_s_per_wall_s"] = wall > 0 ? game / wall : 0;
    state.counters["wall_s"] = runs ? wall / runs : 0;
    state.counters["cpu_s"] = runs ? cpu / runs : 0;
    state.counters["game_s"] = first->gameTime;
    state.counters["jumps"] = first->jumps;
    state.counters["runs_after_first"] = runs;
    // Wall time on a shared machine moves with its load: the figure says under which.
    double load[3] = {0, 0, 0};
    if (getloadavg(load, 3) > 0) state.counters["load_1min"] = load[0];
}
// The first run plans; the figure is the mean of the five after it.
BENCHMARK(BM_AutoplayClimbProcess)->UseManualTime()->Unit(benchmark::kSecond)->Iterations(6);

// The climb's frames alone, in this process.
void BM_AutoplayClimbLoop(benchmark::State& state) {
    std::string error;
    auto route = hopspire::level::planClimb(HOPSPIRE_ASSETS_DIR, "GameScene", error);
    if (!route) {
        state.SkipWithError(error.c_str());
        return;
    }
    double game = 0, wall = 0, cpu = 0;
    int jumps = 0, frames = 0;
    for (auto _ : state) {
        bench::PlayRun run("");
        hopspire::app::Autoplay climber(run.engine(), *run.session->touch, *route, true);
        engine::Engine& e = run.engine();
        const auto t0 = Clock::now();
        const double c0 = bench::processCpu();
        while (!e.quitRequested() && e.frameCount() < 40000) {
            climber.beforeFrame(e.frameCount());
            run.frame();
        }
        const double w = std::chrono::duration<double>(Clock::now() - t0).count();
        cpu += bench::processCpu() - c0;
        state.SetIterationTime(w);
        if (!climber.finished()) {
            state.SkipWithError("the climb did not reach the goal");
            return;
        }
        wall += w;
        game += climber.summary().gameTime;
        jumps = climber.summary().jumps;
        frames = e.frameCount();
    }
    state.counters["game_s_per_wall_s"] = wall > 0 ? game / wall : 0;
    state.counters["cpu_s"] = cpu / static_cast<double>(state.iterations());
    state.counters["jumps"] = jumps;
    state.counters["frames"] = frames;
}
BENCHMARK(BM_AutoplayClimbLoop)->UseManualTime()->Unit(benchmark::kSecond)->Iterations(3);

} // namespace

BENCHMARK_MAIN();

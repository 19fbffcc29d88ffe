// Start-up, headless: wall time from nothing (session, catalog, root template) to the title
// accepting the login press, and to the first drawn frame. Headless frames run as fast as
// the CPU allows, so the designed waits (fades, the logo's wait) cost only the work of their
// frames, not their length. Also the whole process, spawned, up to the same frame.
#include "../game/PlayRun.h"

#include "platform/ui/Button.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <string>

namespace {

using Clock = std::chrono::steady_clock;

bool loginAccepted(bench::PlayRun& run) {
    if (!run.shown("MainScene")) return false;
    engine::SceneObject* btn = run.engine().findByPathSuffix("MainScene/loginBtn");
    auto* button = btn ? btn->getComponent<engine::ui::Button>() : nullptr;
    return button && button->interactable() && button->isActiveAndEnabled();
}

int acceptFrame = 0;

void BM_StartupToLogin(benchmark::State& state) {
    for (auto _ : state) {
        auto t0 = Clock::now();
        bench::PlayRun run("");
        while (!loginAccepted(run)) {
            if (run.engine().frameCount() > 3000) {
                state.SkipWithError("the title never accepted the login");
                return;
            }
            run.frame();
        }
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - t0).count());
        acceptFrame = run.engine().frameCount();
    }
    state.counters["frames"] = acceptFrame;
}
BENCHMARK(BM_StartupToLogin)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_StartupToFirstFrame(benchmark::State& state) {
    for (auto _ : state) {
        auto t0 = Clock::now();
        bench::PlayRun run("");
        run.session->render->setDrawEveryFrame(true);
        run.frame();
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - t0).count());
    }
}
BENCHMARK(BM_StartupToFirstFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

// The binary itself, process start to exit, run up to the frame the title accepts the login.
void BM_ProcessToLogin(benchmark::State& state) {
    std::string dir = bench::freshDataDir().string();
    std::string cmd = std::string(HOPSPIRE_BINARY) + " --headless --channel none --frames " +
                      std::to_string(std::max(acceptFrame, 1)) + " --data-dir " + dir + " > /dev/null 2>&1";
    for (auto _ : state)
        if (std::system(cmd.c_str()) != 0) state.SkipWithError("the game exited with an error");
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
}
BENCHMARK(BM_ProcessToLogin)->Unit(benchmark::kMillisecond)->Iterations(10);

} // namespace

BENCHMARK_MAIN();

// Start-up as a user pays for it: the CPU of the process from exec to the first frame where
// the title shows and its login button is active and interactable, headless and in a window
// on a virtual display, less the designed waits (the logo's hold and the curtain's fades,
// taken by their configured lengths as that many frames at the run's median frame cost).
// Each boot runs in a fresh child forked from this process (its CPU clock starts at the fork,
// nothing of SDL or the game is set up yet), and a spawned `hopspire --help` adds the exec
// itself (loading the program and its libraries, static set-up, parsing the command line).
#include "../game/PlayRun.h"
#include "../game/Process.h"

#include "platform/ui/Button.h"

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

bool loginAccepted(bench::PlayRun& run) {
    if (!run.shown("MainScene")) return false;
    engine::SceneObject* btn = run.engine().findByPathSuffix("MainScene/loginBtn");
    auto* button = btn ? btn->getComponent<engine::ui::Button>() : nullptr;
    return button && button->interactable() && button->isActiveAndEnabled();
}

// The logo's hold, as the logo template sets it.
double logoHold() {
    auto doc = nlohmann::json::parse(bench::readFile(std::string(HOPSPIRE_ASSETS_DIR) + "/templates/LogoScene.json"),
                                     nullptr, false);
    double hold = 0;
    std::function<void(const nlohmann::json&)> find = [&](const nlohmann::json& j) {
        if (j.is_object()) {
            if (j.value("type", "") == "LogoScene" && j.contains("waitTime")) hold = j["waitTime"].get<double>();
            for (const auto& [k, v] : j.items()) find(v);
        } else if (j.is_array()) {
            for (const auto& v : j) find(v);
        }
    };
    find(doc);
    return hold;
}

double execCost() {
    double best = 1e9;
    for (int i = 0; i < 5; ++i)
        if (auto c = bench::run({HOPSPIRE_BINARY, "--help"})) best = std::min(best, c->cpu);
    return best < 1e9 ? best : 0;
}

struct Boot {
    double cpu = 0;      // boot to the accepting frame, this process
    double waits = 0;    // the designed waits' share of it
    double gross = 0;    // before the waits were taken off
    int frames = 0;
};

Boot bootOnce(bool headless) {
    const double t0 = bench::processCpu();
    bench::PlayRun run(std::string{}, bench::Boot{headless});
    std::vector<double> frameCpu;
    int shown = 0;
    while (!loginAccepted(run)) {
        if (run.engine().frameCount() > 3000) throw std::runtime_error("the title never accepted the login");
        const double f0 = bench::processCpu();
        run.frame();
        frameCpu.push_back(bench::processCpu() - f0);
    }
    for (const auto& l : run.log.lines())
        if (l.text.find("SceneMgr: scene") != std::string::npos && l.text.find("shown") != std::string::npos) ++shown;
    Boot b;
    b.gross = bench::processCpu() - t0;
    b.frames = run.engine().frameCount();
    std::sort(frameCpu.begin(), frameCpu.end());
    const double median = frameCpu.empty() ? 0 : frameCpu[frameCpu.size() / 2];
    // The first scene opens from black with one fade; every later one fades in and out.
    const double designed = logoHold() + std::max(2 * shown - 1, 0) * hopspire::SceneMgr::FadeDuration;
    const double waitFrames = std::min(designed / bench::HeadlessFrame, static_cast<double>(frameCpu.size()));
    b.waits = waitFrames * median;
    b.cpu = b.gross - b.waits;
    return b;
}

std::optional<Boot> bootInChild(bool headless) {
    int fds[2];
    if (pipe(fds) != 0) return std::nullopt;
    pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        Boot b;
        bool ok = true;
        try {
            b = bootOnce(headless);
        } catch (const std::exception&) {
            ok = false;
        }
        if (ok) (void)!write(fds[1], &b, sizeof b);
        _exit(ok ? 0 : 1);
    }
    close(fds[1]);
    Boot b;
    const bool got = pid > 0 && read(fds[0], &b, sizeof b) == static_cast<ssize_t>(sizeof b);
    close(fds[0]);
    int status = 0;
    if (pid > 0) waitpid(pid, &status, 0);
    if (!got) return std::nullopt;
    return b;
}

void startup(benchmark::State& state, bool headless) {
    const bench::WindowedRun window(headless);
    if (!window.ready()) {
        state.SkipWithError("no virtual display (Xvfb)");
        return;
    }
    const double exec = execCost();
    std::vector<Boot> boots;
    for (auto _ : state) {
        auto b = bootInChild(headless);
        if (!b) {
            state.SkipWithError("the title never accepted the login");
            return;
        }
        state.SetIterationTime(b->cpu + exec);
        boots.push_back(*b);
    }
    std::sort(boots.begin(), boots.end(), [](const Boot& a, const Boot& b) { return a.cpu < b.cpu; });
    const Boot& m = boots[boots.size() / 2];
    state.counters["cpu_s"] = m.cpu + exec;
    state.counters["exec_s"] = exec;
    state.counters["boot_s"] = m.gross;
    state.counters["waits_s"] = m.waits;
    state.counters["frames"] = m.frames;
}

void BM_StartupCpuHeadless(benchmark::State& state) { startup(state, true); }
void BM_StartupCpuWindow(benchmark::State& state) { startup(state, false); }
BENCHMARK(BM_StartupCpuHeadless)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_StartupCpuWindow)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

BENCHMARK_MAIN();
